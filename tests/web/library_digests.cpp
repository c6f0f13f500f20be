// The SHA-256 of the native library's .glb for each case read from standard input, one
// "SEED GENERATION DETAIL SCALE" a line: what the web package must give byte for byte.
#include <openssl/sha.h>
#include <zelkrin/zelkrin.h>

#include <cstdio>
#include <iostream>
#include <string>

int main() {
    unsigned long long seed;
    int generation, detail;
    double scale;
    while (std::cin >> seed >> generation >> detail >> scale) {
        const zelkrin::Mesh mesh =
            zelkrin::buildMesh(zelkrin::grow(std::uint32_t(seed), generation), {scale, detail});
        const std::string glb = zelkrin::gltfBytes(mesh, true);
        unsigned char digest[SHA256_DIGEST_LENGTH];
        SHA256(reinterpret_cast<const unsigned char*>(glb.data()), glb.size(), digest);
        for (unsigned char byte : digest) std::printf("%02x", byte);
        std::printf("\n");
    }
    return 0;
}
