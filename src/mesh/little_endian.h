// Bytes in the order that glTF's and STL's binary layouts store them, least significant
// first, whatever the machine's own order.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace zelkrin::internal {

// One value of 1, 2 or 4 bytes: a whole number or a float, by its bits.
template <typename T>
void appendLittleEndian(std::string& out, T value) {
    static_assert(std::is_arithmetic_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4));
    using Bits =
        std::conditional_t<sizeof(T) == 4, std::uint32_t,
                           std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint8_t>>;
    Bits bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (size_t byte = 0; byte < sizeof bits; ++byte) out += char(bits >> (8 * byte) & 0xff);
}

// Many values: on a little-endian machine, their bytes as they are.
template <typename T>
void appendLittleEndian(std::string& out, const std::vector<T>& values) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
#else
    for (T value : values) appendLittleEndian(out, value);
#endif
}

}  // namespace zelkrin::internal
