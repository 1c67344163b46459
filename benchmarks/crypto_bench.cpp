// Throughput of the log file's cipher and of the line scrambler, with
// OpenSSL's Blowfish on the same data in the same run for comparison.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "lagmonitor/core/cipher.h"
#include "lagmonitor/core/coder_decoder.h"
#include "lagmonitor/core/hash.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/blowfish.h>

namespace {

using Clock = std::chrono::steady_clock;
// The same password keys both this project's cipher and, through PasswordKey, OpenSSL's Blowfish,
// so the two outputs can be compared byte for byte.
constexpr char kPassword[] = "QuietHarborSun";
// The data is kFileSize + 4 bytes. 10,000,000 is a multiple of 8, so 10,000,004 leaves 4 bytes
// after the last full block, and every run also goes through the partial-block tail in
// OpenSslEncode.
constexpr std::size_t kFileSize = 10 * 1000 * 1000;

// Best of several runs, in seconds.
double BestOf(int runs, const std::function<void()>& work)
{
    // The start value is far above any real run time, so the first run always replaces it.
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        // Keeping the fastest run rather than the mean drops runs slowed by scheduling or cache
        // misses.
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

std::string PasswordKey()
{
    lagmonitor::THash_RipeMD256 hash;
    hash.HashInit();
    // sizeof includes the terminating NUL; subtracting one hashes only the visible characters.
    hash.HashUpdate(kPassword, sizeof kPassword - 1);
    hash.HashFinal();
    // The 32 bytes are the 256-bit RipeMD digest, used whole as the Blowfish key length at
    // BF_set_key.
    return std::string(reinterpret_cast<const char*>(hash.DigestBytes()), 32);
}

// The log file's chaining over OpenSSL's block cipher.
void OpenSslEncode(const BF_KEY& key, std::string& data)
{
    unsigned char f[8];
    // The feedback block starts as the encryption of eight 0xFF bytes.
    std::fill(f, f + 8, 0xFF);
    BF_ecb_encrypt(f, f, &key, BF_ENCRYPT);
    auto* p = reinterpret_cast<unsigned char*>(data.data());
    std::size_t n = data.size();
    // For each full block, the plaintext is XORed with the feedback and encrypted in place, then
    // the ciphertext is XORed into the feedback. After C1 and C2, f = E(FF..)^C1^C2.
    for (; n >= 8; n -= 8, p += 8) {
        for (int i = 0; i < 8; ++i)
            p[i] ^= f[i];
        BF_ecb_encrypt(p, p, &key, BF_ENCRYPT);
        for (int i = 0; i < 8; ++i)
            f[i] ^= p[i];
    }
    // A tail shorter than 8 bytes is XORed with the encryption of the current feedback, so the
    // output keeps the input's length.
    if (n > 0) {
        unsigned char t[8];
        BF_ecb_encrypt(f, t, &key, BF_ENCRYPT);
        for (std::size_t i = 0; i < n; ++i)
            p[i] ^= t[i];
    }
}

} // namespace

int main()
{
    // The fixed seed makes every run encrypt the same bytes.
    std::mt19937 gen(1);
    std::string data(kFileSize + 4, '\0');
    for (char& c : data)
        c = static_cast<char>(gen() & 0xFF);

    const auto folder
        = std::filesystem::temp_directory_path() / ("crypto-bench-" + std::to_string(std::random_device {}()));
    std::filesystem::create_directories(folder);
    const std::string source = (folder / "windows_pg.dll").string();
    const std::string destination = (folder / "bench_1.pgr").string();
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before EncodeFileTo reads it.
    std::ofstream(source, std::ios::binary) << data;

    const double mb = static_cast<double>(data.size()) / 1e6;
    // Only construction from the password is timed, which is the key setup; the object is
    // discarded.
    const double keyed = BestOf(20, [] { lagmonitor::TCipher_Blowfish cipher(kPassword); });
    // Each run builds a new cipher, so the file time includes key setup as well as reading and
    // writing the file.
    const double file = BestOf(5, [&] { lagmonitor::TCipher_Blowfish(kPassword).EncodeFileTo(source, destination); });
    const double memory = BestOf(5, [&] {
        // Encrypting a fresh copy each run keeps the input plain instead of re-encrypting the last
        // output. The copy is timed too, as in the OpenSSL run, so the two stay comparable.
        std::string copy = data;
        lagmonitor::TCipher_Blowfish cipher(kPassword);
        auto* bytes = reinterpret_cast<std::uint8_t*>(copy.data());
        cipher.EncodeData(bytes, bytes, copy.size());
    });
    BF_KEY key;
    const std::string raw_key = PasswordKey();
    BF_set_key(&key, 32, reinterpret_cast<const unsigned char*>(raw_key.data()));
    // The reference is computed once, outside the timing, and compared at the end with the file
    // from the last EncodeFileTo run.
    std::string check = data;
    OpenSslEncode(key, check);
    std::ifstream in(destination, std::ios::binary);
    const std::string written { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    const double openssl = BestOf(5, [&] {
        std::string copy = data;
        OpenSslEncode(key, copy);
    });
    // The folder is removed only after the written file has been read back.
    std::filesystem::remove_all(folder);

    std::printf("Blowfish key setup from the password: %.1f us\n", keyed * 1e6);
    std::printf("EncodeFileTo, %.1f MB file:        %.3f s, %.1f MB/s\n", mb, file, mb / file);
    std::printf("EncodeData in memory:              %.3f s, %.1f MB/s\n", memory, mb / memory);
    std::printf("OpenSSL BF, same chaining, memory: %.3f s, %.1f MB/s\n", openssl, mb / openssl);
    // This is a ratio of times, so above 1 means ours is faster: 0.2 s for OpenSSL against 0.1 s
    // gives 2.00.
    std::printf("speed ours / OpenSSL (memory):     %.2f\n", openssl / memory);
    std::printf("file agrees with OpenSSL:          %s\n", written == check ? "yes" : "NO");

    // Log lines as the writer passes them: three decimal digits per byte.
    const std::string plain = "p: 12:00:05 - Reply from 127.0.0.1: bytes=32 time=12ms TTL=128";
    std::string digits;
    char code[4];
    for (const char c : plain) {
        // Each byte becomes three zero-padded decimal digits; code holds three digits plus the
        // NUL, and 'p' (112) becomes "112".
        std::snprintf(code, sizeof code, "%03u", static_cast<unsigned>(static_cast<unsigned char>(c)));
        digits += code;
    }
    constexpr int kLines = 200000;
    std::size_t out_bytes = 0;
    const double table = BestOf(5, [] { lagmonitor::BuildScrambleTable(12345); });
    const double scramble = BestOf(3, [&] {
        std::string stored;
        // The count is reset each run, so after BestOf it holds one run's output of kLines lines.
        out_bytes = 0;
        for (int i = 0; i < kLines; ++i) {
            lagmonitor::ScrambleText(digits, true, 0, stored);
            out_bytes += stored.size();
        }
    });
    std::printf("Scramble key table build:          %.2f ms\n", table * 1e3);
    std::printf("ScrambleText, %zu-digit lines:     %.0f lines/s, %.1f MB/s in, %.1f MB/s out\n", digits.size(),
        kLines / scramble, kLines * static_cast<double>(digits.size()) / scramble / 1e6,
        static_cast<double>(out_bytes) / scramble / 1e6);
    // The exit status is 1 when the file differs from the OpenSSL chaining, so a script can catch
    // the mismatch.
    return written == check ? 0 : 1;
}

#pragma GCC diagnostic pop
