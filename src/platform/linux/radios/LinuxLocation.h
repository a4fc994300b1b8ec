#pragma once

#include "platform/Location.h"

#include <memory>

namespace velk {

// The location on this machine, through Qt Positioning's default source (GeoClue where it is
// installed). The desktop has no permission dialog, so the authorisation is decided from the start:
// - no positioning source at all: denied, as a phone reports with location services off;
// - a source: authorised while in use, until the source refuses access (GeoClue not reachable, or
//   its agent saying no), after which every later manager reports denied too.
// The refusal shows as soon as the source is set up, so it decides the run that meets it. A source
// that otherwise never answers (the default source's late time-out) delivers no position: no fix.
class LinuxLocation final : public Location {
public:
    std::unique_ptr<LocationManager> makeManager() override;

private:
    // The refusal is the app's, kept across managers.
    std::shared_ptr<bool> m_accessRefused = std::make_shared<bool>(false);
};

} // namespace velk
