#pragma once

#include <memory>
#include <utility>

namespace velk::test {

// Puts a real service in a platform's slot while it lives and the earlier one (a fake that other
// fakes may refer to) back after.
template <typename Interface> class SwapIn {
public:
    SwapIn(std::unique_ptr<Interface>& slot, std::unique_ptr<Interface> service)
        : m_slot(slot)
        , m_earlier(std::exchange(slot, std::move(service))) {}
    ~SwapIn() { m_slot = std::move(m_earlier); }
    SwapIn(const SwapIn&) = delete;
    SwapIn& operator=(const SwapIn&) = delete;

private:
    std::unique_ptr<Interface>& m_slot;
    std::unique_ptr<Interface> m_earlier;
};

} // namespace velk::test
