// The SHA-256 of the native library's .glb for each case read from standard input, one
// "SEED GENERATION DETAIL SCALE [TRAITS]" a line, DETAIL a list such as 128,32,8 for levels
// of detail, TRAITS the rest of the line, a JSON object of traits: what the web package must
// give byte for byte.
#include <openssl/sha.h>
#include <zelkrin/zelkrin.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main() {
    unsigned long long seed;
    int generation;
    std::string detailText;
    double scale;
    while (std::cin >> seed >> generation >> detailText >> scale) {
        std::string traits;
        std::getline(std::cin, traits);
        std::vector<int> details;
        std::istringstream list(detailText);
        for (std::string detail; std::getline(list, detail, ',');) details.push_back(std::stoi(detail));
        const zelkrin::Toadstool t =
            zelkrin::grow(std::uint32_t(seed), generation,
                          traits.find('{') == std::string::npos ? zelkrin::Traits{}
                                                                : zelkrin::traitsFromJson(traits));
        const std::string glb =
            details.size() > 1
                ? zelkrin::gltfLodBytes(t, details, scale, true)
                : zelkrin::gltfBytes(zelkrin::buildMesh(t, {scale, details[0]}), true);
        unsigned char digest[SHA256_DIGEST_LENGTH];
        SHA256(reinterpret_cast<const unsigned char*>(glb.data()), glb.size(), digest);
        for (unsigned char byte : digest) std::printf("%02x", byte);
        std::printf("\n");
    }
    return 0;
}
