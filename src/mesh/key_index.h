// Numbers distinct keys in the order they are first given, in one open-addressed table:
// the welding and vertex sharing of a mesh look up millions of keys, which a node-based
// map would allocate one by one and scatter over memory.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace zelkrin::internal {

// A hash of floats by their bits, -0 and +0 alike, since they compare equal.
struct FloatsHash {
    template <size_t N>
    size_t operator()(const std::array<float, N>& values) const {
        std::uint64_t hash = 1469598103934665603ull;
        for (float f : values) {
            const float canonical = f + 0.0f;
            std::uint32_t bits;
            std::memcpy(&bits, &canonical, sizeof bits);
            hash = (hash ^ bits) * 1099511628211ull;
        }
        return size_t(hash);
    }
};

// A hash of whole words, such as the bits of floats that must stay apart wherever they differ.
struct WordsHash {
    template <size_t N>
    size_t operator()(const std::array<std::uint32_t, N>& words) const {
        std::uint64_t hash = 1469598103934665603ull;
        for (std::uint32_t word : words) hash = (hash ^ word) * 1099511628211ull;
        return size_t(hash);
    }
};

// `Keys` holds the keys by number: a vector of them, or a view of where they are stored
// already, with push_back, reserve, size and a key by its number.
template <typename Key, typename Hash, typename Keys = std::vector<Key>>
class KeyIndex {
public:
    explicit KeyIndex(Keys keys = Keys()) : keys_(std::move(keys)) {}

    // The key's number, from 0, and whether it is new.
    std::pair<std::uint32_t, bool> insert(const Key& key) {
        if (2 * (keys_.size() + 1) > slots_.size()) grow(2 * (keys_.size() + 1));
        const size_t mask = slots_.size() - 1;
        const size_t hash = spread(Hash{}(key));
        const std::uint32_t tag = tagOf(hash);
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const Slot held = slots_[slot];
            if (held.number == 0) {
                keys_.push_back(key);
                slots_[slot] = {std::uint32_t(keys_.size()), tag};
                return {std::uint32_t(keys_.size() - 1), true};
            }
            if (held.tag == tag && keys_[held.number - 1] == key) return {held.number - 1, false};
        }
    }

    // The key's number, or -1 where it has none.
    long long find(const Key& key) const {
        if (slots_.empty()) return -1;
        const size_t mask = slots_.size() - 1;
        const size_t hash = spread(Hash{}(key));
        const std::uint32_t tag = tagOf(hash);
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const Slot held = slots_[slot];
            if (held.number == 0) return -1;
            if (held.tag == tag && keys_[held.number - 1] == key) return held.number - 1;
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

    // A slot holds a key's number + 1 (0 where it is free) and the high bits of its hash,
    // so that a probe passes over other keys without reading them from memory.
    struct Slot {
        std::uint32_t number;
        std::uint32_t tag;
    };

    static std::uint32_t tagOf(size_t hash) { return std::uint32_t(std::uint64_t(hash) >> 32); }

    // At least `slots` slots, a power of two, each key placed again.
    void grow(size_t slots) {
        size_t size = slots_.empty() ? 64 : 2 * slots_.size();
        while (size < slots) size *= 2;
        slots_.assign(size, Slot{0, 0});
        const size_t mask = slots_.size() - 1;
        for (size_t i = 0; i < keys_.size(); ++i) {
            const size_t hash = spread(Hash{}(keys_[i]));
            size_t slot = hash & mask;
            while (slots_[slot].number != 0) slot = (slot + 1) & mask;
            slots_[slot] = {std::uint32_t(i + 1), tagOf(hash)};
        }
    }

    Keys keys_;
    std::vector<Slot> slots_;
};

// Values filed under keys, each key's in the order they came, all in three flat arrays.
template <typename Key, typename Hash, typename Value>
class KeyedLists {
public:
    // The first of the key's values for which `matches` holds, or null.
    template <typename Matches>
    const Value* find(const Key& key, Matches matches) const {
        const long long number = keys_.find(key);
        if (number < 0) return nullptr;
        for (int at = ends_[number].first; at >= 0; at = entries_[at].next) {
            if (matches(entries_[at].value)) return &entries_[at].value;
        }
        return nullptr;
    }

    // Files the value last under the key.
    void append(const Key& key, const Value& value) { appendAt(number(key), value); }

    // The first of the key's values for which `matches` holds; where none does, `value`,
    // filed last under the key. One look-up of the key either way.
    template <typename Matches>
    Value firstOrAppend(const Key& key, const Value& value, Matches matches) {
        const std::uint32_t n = number(key);
        for (int at = ends_[n].first; at >= 0; at = entries_[at].next) {
            if (matches(entries_[at].value)) return entries_[at].value;
        }
        appendAt(n, value);
        return value;
    }

private:
    struct Entry {
        Value value;
        int next;  // the next entry under the same key, or -1
    };

    std::uint32_t number(const Key& key) {
        const auto [n, added] = keys_.insert(key);
        if (added) ends_.push_back({-1, -1});
        return n;
    }

    void appendAt(std::uint32_t n, const Value& value) {
        const int at = int(entries_.size());
        entries_.push_back({value, -1});
        auto& [first, last] = ends_[n];
        (last < 0 ? first : entries_[last].next) = at;
        last = at;
    }

    KeyIndex<Key, Hash> keys_;
    std::vector<std::pair<int, int>> ends_;  // each key's first and last entry
    std::vector<Entry> entries_;
};

}  // namespace zelkrin::internal
