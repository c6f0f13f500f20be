// Numbers distinct keys in the order they are first given, in one open-addressed table:
// the welding and vertex sharing of a mesh look up millions of keys, which a node-based
// map would allocate one by one and scatter over memory.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace zelkrin::internal {

template <typename Key, typename Hash>
class KeyIndex {
public:
    // The key's number, from 0, and whether it is new.
    std::pair<std::uint32_t, bool> insert(const Key& key) {
        if (2 * (keys_.size() + 1) > slots_.size()) grow(2 * (keys_.size() + 1));
        const size_t mask = slots_.size() - 1;
        for (size_t slot = spread(Hash{}(key)) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t held = slots_[slot];
            if (held == 0) {
                keys_.push_back(key);
                slots_[slot] = std::uint32_t(keys_.size());
                return {std::uint32_t(keys_.size() - 1), true};
            }
            if (keys_[held - 1] == key) return {held - 1, false};
        }
    }

    // The key's number, or -1 where it has none.
    long long find(const Key& key) const {
        if (slots_.empty()) return -1;
        const size_t mask = slots_.size() - 1;
        for (size_t slot = spread(Hash{}(key)) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t held = slots_[slot];
            if (held == 0) return -1;
            if (keys_[held - 1] == key) return held - 1;
        }
    }

    size_t size() const { return keys_.size(); }

    // Room for `count` keys without growing.
    void reserve(size_t count) {
        keys_.reserve(count);
        if (2 * count > slots_.size()) grow(2 * count);
    }

private:
    // Every bit of the hash into the low ones that pick the slot (splitmix64's finish).
    static size_t spread(std::uint64_t h) {
        h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;
        h = (h ^ (h >> 27)) * 0x94d049bb133111ebull;
        return size_t(h ^ (h >> 31));
    }

    // At least `slots` slots, a power of two, each key placed again.
    void grow(size_t slots) {
        size_t size = slots_.empty() ? 64 : 2 * slots_.size();
        while (size < slots) size *= 2;
        slots_.assign(size, 0);
        const size_t mask = slots_.size() - 1;
        for (size_t i = 0; i < keys_.size(); ++i) {
            size_t slot = spread(Hash{}(keys_[i])) & mask;
            while (slots_[slot] != 0) slot = (slot + 1) & mask;
            slots_[slot] = std::uint32_t(i + 1);
        }
    }

    std::vector<Key> keys_;
    std::vector<std::uint32_t> slots_;  // a key's number + 1, or 0 where the slot is free
};

}  // namespace zelkrin::internal
