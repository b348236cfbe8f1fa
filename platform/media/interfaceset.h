#pragma once
// The interfaces one filter or pin answers, asked for by type.

#include <memory>
#include <vector>

namespace platform::media {

// Base of every interface a filter or pin can answer.
class FilterInterface {
public:
    virtual ~FilterInterface() = default;
};

class InterfaceSet {
public:
    void add(std::unique_ptr<FilterInterface> iface) { ifaces_.push_back(std::move(iface)); }
    template <typename T> T* find() const {
        for (const auto& i : ifaces_)
            if (auto* p = dynamic_cast<T*>(i.get()))
                return p;
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<FilterInterface>> ifaces_;
};

} // namespace platform::media
