#pragma once

#include "platform/Location.h"

#include <memory>

namespace velk {

// The location on this machine, through Qt Positioning's default source (GeoClue where it is
// installed). The desktop has no permission dialog, so the authorisation is decided from the start:
// - no positioning source at all: denied, as a phone reports with location services off;
// - a source: authorised while in use, until the source refuses access (GeoClue's agent saying
//   no), after which every later manager reports denied.
// A source that never answers (no GeoClue service behind it) delivers no position: no fix.
class LinuxLocation final : public Location {
public:
    std::unique_ptr<LocationManager> makeManager() override;

private:
    // The refusal is the app's, kept across managers.
    std::shared_ptr<bool> m_accessRefused = std::make_shared<bool>(false);
};

} // namespace velk
