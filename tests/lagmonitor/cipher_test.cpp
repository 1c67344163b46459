/*
 * Checks a Blowfish cipher class and its password-keyed wrapper against published vectors, against
 * OpenSSL's block cipher, and against the log reader DecryptLog, then checks file encoding and its
 * errors. A password becomes a key through its RIPEMD-256 digest. The chain vector is that key's
 * encryption of a block of 0xFF bytes, and encoding chains block after block, with the chain going
 * on across calls. Files are coded through EncodeFileTo, which reports failures as stream
 * exceptions. ProgressHook and ReleaseHook are globals: each test sets one just around the call it
 * watches and clears it again, so no other test sees it.
 */
#include "lagmonitor/core/cipher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "lagmonitor/core/hash.h"
#include "lagmonitor/core/log_decoder.h"
#include "lagmonitor/core/stream_errors.h"
#include "openssl_blowfish.h"
#include "tests/support/files/file_bytes.h"
#include "tests/support/files/scratch_folder.h"

namespace lagmonitor {
namespace {

using test::Block;

// The password of every password-keyed test; the key is always derived from it through
// PasswordKey.
constexpr char kPassword[] = "QuietHarborSun"; // 14 letters, like the monitor's

// Two hex digits per byte; a trailing odd digit is dropped. For example, "4E01" gives the bytes
// 0x4E and 0x01. std::stoi throws on a non-hex digit.
std::string FromHex(std::string_view hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return out;
}

// Copies the first 8 bytes. The input must hold at least 8.
Block ToBlock(std::string_view bytes)
{
    Block b {};
    std::copy_n(bytes.begin(), 8, b.begin());
    return b;
}

// Takes the low 8 bits of each draw. Every caller seeds its generator with a fixed number, so
// failures repeat.
std::string RandomBytes(std::mt19937& gen, std::size_t length)
{
    std::string bytes(length, '\0');
    for (char& c : bytes)
        c = static_cast<char>(gen() & 0xFF);
    return bytes;
}

// The key that a password gives: its RIPEMD-256 digest.
std::string PasswordKey(std::string_view password)
{
    THash_RipeMD256 hash;
    hash.HashInit();
    hash.HashUpdate(password.data(), password.size());
    hash.HashFinal();
    // RIPEMD-256 gives 32 bytes, the key length compared throughout.
    return std::string(reinterpret_cast<const char*>(hash.DigestBytes()), 32);
}

// Where two byte strings first differ, -1 when they are equal; keeps the
// failure message of binary data short.
long Mismatch(const std::string& a, const std::string& b)
{
    // For example, "ab" and "abc" give 2: the length of the shorter string when it is a prefix of
    // the other.
    if (a == b)
        return -1;
    const auto diff = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<long>(diff.first - a.begin());
}

// Takes the data by value and codes it in place, input and output being the same bytes. The
// cipher's chain moves on, so a second call continues where this one stopped.
std::string Encode(TCipher& cipher, std::string data)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(data.data());
    cipher.EncodeData(bytes, bytes, data.size());
    return data;
}

// A cipher keyed with raw key bytes, as the published vectors give them.
class RawKeyBlowfish : public TCipher_Blowfish {
public:
    // Keys with the bytes as given, without hashing them and without a vector of its own.
    explicit RawKeyBlowfish(std::string_view key)
    {
        Init(reinterpret_cast<const std::uint8_t*>(key.data()), static_cast<std::int32_t>(key.size()), nullptr);
    }
    // One block with no chaining, as the ECB vectors need; it works on a copy.
    Block Encrypt(Block b)
    {
        EncodeBlock(b.data());
        return b;
    }
    Block Decrypt(Block b)
    {
        DecodeBlock(b.data());
        return b;
    }
};

// Eric Young's Blowfish ECB test vectors: key, plain text, cipher text.
TEST(Blowfish, PublishedEcbVectors)
{
    // Each row holds a key, a plain block and a cipher block in hex. Every row is checked in both
    // directions.
    const char* const vectors[][3] = {
        { "0000000000000000", "0000000000000000", "4EF997456198DD78" },
        { "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A" },
        { "3000000000000000", "1000000000000001", "7D856F9A613063F2" },
        { "1111111111111111", "1111111111111111", "2466DD878B963C9D" },
        { "0123456789ABCDEF", "1111111111111111", "61F9C3802281B096" },
        { "1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7" },
        { "FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D" },
        { "7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B" },
        { "0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0" },
        { "07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4" },
        { "3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB" },
        { "04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A" },
        { "0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918" },
        { "0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98" },
        { "43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5" },
        { "07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79" },
        { "04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3" },
        { "37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969" },
        { "1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B" },
        { "584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E" },
        { "025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD" },
        { "49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019" },
        { "4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3" },
        { "49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5" },
        { "018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778" },
        { "1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201" },
        { "0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2" },
        { "1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE" },
        { "E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D" },
        { "0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4" },
        { "FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC" },
        { "0123456789ABCDEF", "0000000000000000", "245946885754369A" },
        { "FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A" },
    };
    for (const auto& v : vectors) {
        // A fresh cipher per row, so no row depends on an earlier one.
        RawKeyBlowfish cipher(FromHex(v[0]));
        const Block plain = ToBlock(FromHex(v[1]));
        const Block expected = ToBlock(FromHex(v[2]));
        EXPECT_EQ(cipher.Encrypt(plain), expected) << "key " << v[0];
        EXPECT_EQ(cipher.Decrypt(expected), plain) << "key " << v[0];
    }
}

// The published vectors for keys of 1 to 24 bytes, taken from one long key,
// on the plain text FEDCBA9876543210.
TEST(Blowfish, PublishedVariableKeyLengthVectors)
{
    // A 24-byte key; vector n uses its first n bytes.
    const std::string key = FromHex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    const char* const expected[] = {
        "F9AD597C49DB005E",
        "E91D21C1D961A6D6",
        "E9C2B70A1BC65CF3",
        "BE1E639408640F05",
        "B39E44481BDB1E6E",
        "9457AA83B1928C0D",
        "8BB77032F960629D",
        "E87A244E2CC85E82",
        "15750E7A4F4EC577",
        "122BA70B3AB64AE0",
        "3A833C9AFFC537F6",
        "9409DA87A90F6BF2",
        "884F80625060B8B4",
        "1F85031C19E11968",
        "79D9373A714CA34F",
        "93142887EE3BE15C",
        "03429E838CE2D14B",
        "A4299E27469FF67B",
        "AFD5AED1C1BC96A8",
        "10851C0E3858DA9F",
        "E6F51ED79B9DB21F",
        "64A6E14AFD36B46F",
        "80C7D7D45A5479AD",
        "05044B62FA52D080",
    };
    const Block plain = ToBlock(FromHex("FEDCBA9876543210"));
    for (std::size_t length = 1; length <= 24; ++length) {
        RawKeyBlowfish cipher(key.substr(0, length));
        // expected[length - 1] because key lengths start at 1.
        EXPECT_EQ(cipher.Encrypt(plain), ToBlock(FromHex(expected[length - 1]))) << length << " bytes";
    }
}

TEST(Blowfish, AgreesWithOpenSslOnRandomKeysAndBlocks)
{
    std::mt19937 gen(20070415);
    for (int round = 0; round < 300; ++round) {
        // The key length runs from 1 to 56 bytes, 56 being the KeySizeLimit checked below.
        const std::string key = RandomBytes(gen, 1 + gen() % 56);
        const Block plain = ToBlock(RandomBytes(gen, 8));
        RawKeyBlowfish cipher(key);
        const Block ours = cipher.Encrypt(plain);
        // OpenSSL serves as the reference; decrypting must give the plain block back.
        EXPECT_EQ(ours, test::OpenSslEncryptBlock(key, plain)) << "key length " << key.size();
        EXPECT_EQ(cipher.Decrypt(ours), plain);
    }
}

TEST(Blowfish, KnownAnswerIsTheZeroKeyVector)
{
    RawKeyBlowfish cipher(std::string(8, '\0'));
    // KnownAnswer is compared with this class's own encryption of a zero block under an 8-byte key
    // of zeros.
    EXPECT_EQ(
        cipher.Encrypt(Block {}), ToBlock(std::string(reinterpret_cast<const char*>(cipher.KnownAnswer().data()), 8)));
}

TEST(TCipher, PasswordKeysTheCipherWithItsDigestAndTheIvFromFfBytes)
{
    TCipher_Blowfish cipher(kPassword);
    EXPECT_EQ(cipher.ChainMode(), XorFeedbackChaining);
    EXPECT_EQ(cipher.Flags(), TCipher::HasPasswordKey | TCipher::IsKeyed);
    EXPECT_EQ(cipher.BlockSize(), 8);
    EXPECT_EQ(cipher.KeySizeLimit(), 56);
    // 4168 bytes is Blowfish's state: 18 four-byte subkeys (72) plus four S-boxes of 256 four-byte
    // entries (4096).
    EXPECT_EQ(cipher.WorkSize(), 4168u);
    EXPECT_EQ(cipher.Actions(), 31);

    // The expected vector is the block of 0xFF bytes encrypted under the password's key. Both the
    // kept vector and the current feedback start there.
    const Block iv
        = test::OpenSslEncryptBlock(PasswordKey(kPassword), Block { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF });
    EXPECT_TRUE(std::equal(iv.begin(), iv.end(), cipher.Vector().begin()));
    EXPECT_TRUE(std::equal(iv.begin(), iv.end(), cipher.Feedback().begin()));

    // The key left in the hash object has been overwritten.
    const std::shared_ptr<THash> hash = cipher.KeyHash();
    // KeyHash gives the same shared object on each call, and its digest no longer equals the key.
    EXPECT_EQ(hash, cipher.KeyHash());
    EXPECT_NE(
        Mismatch(std::string(reinterpret_cast<const char*>(hash->DigestBytes()), 32), PasswordKey(kPassword)), -1);
}

// The block the key schedule encrypts again and again is left cleared,
// whatever the key; only the given vector is kept.
TEST(TCipher, KeySetupLeavesItsBlockCleared)
{
    // A 1-byte key and a 26-byte key: short and long schedules alike leave Scratch all zero.
    for (const std::string_view key : { std::string_view("\x01"), std::string_view("a longer key of some bytes") }) {
        RawKeyBlowfish cipher(key);
        EXPECT_TRUE(std::ranges::all_of(cipher.Scratch(), [](std::uint8_t b) { return b == 0; })) << key;
    }
}

TEST(TCipher, FirstBlockIsTheEncryptionOfP0XorIv)
{
    TCipher_Blowfish cipher(kPassword);
    const std::string key = PasswordKey(kPassword);
    const Block iv = test::OpenSslEncryptBlock(key, Block { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF });
    const std::string plain = "s: Log finished - 15.04.2007";
    Block first;
    // Only the first 8 of the 28 plain bytes matter: they are XORed with the vector and then
    // encrypted under the key.
    for (std::size_t i = 0; i < 8; ++i)
        first[i] = static_cast<std::uint8_t>(plain[i] ^ iv[i]);
    EXPECT_EQ(ToBlock(Encode(cipher, plain)), test::OpenSslEncryptBlock(key, first));
}

// Lengths around block ends and the 4096-byte buffer: our coder, OpenSSL's
// block cipher with the same chaining, and both readers agree.
TEST(TCipher, EncodingAgreesWithOpenSslAndBothReadersGiveTheInputBack)
{
    std::mt19937 gen(5);
    const std::string key = PasswordKey(kPassword);
    // Lengths around the 8-byte block and the 4096-byte buffer, for example 4100 = 4096 + 4 and
    // 12289 = 3 × 4096 + 1. Zero checks the empty case.
    for (const std::size_t length : { 0u, 1u, 7u, 8u, 9u, 15u, 16u, 4095u, 4096u, 4100u, 12289u }) {
        const std::string plain = RandomBytes(gen, length);
        TCipher_Blowfish cipher(kPassword);
        const std::string encrypted = Encode(cipher, plain);
        // No padding or header: the output is as long as the input.
        ASSERT_EQ(encrypted.size(), length);
        EXPECT_EQ(Mismatch(encrypted, test::OpenSslEncodeLog(key, plain)), -1) << length;
        EXPECT_EQ(Mismatch(test::OpenSslDecodeLog(key, encrypted), plain), -1) << length;
        EXPECT_EQ(Mismatch(DecryptLog(encrypted, kPassword), plain), -1) << length;
    }
}

TEST(TCipher, ChainGoesOnAcrossCallsAndChunksGiveTheSameBytesAsOnePiece)
{
    std::mt19937 gen(11);
    // 12292 bytes, that is three 4096-byte chunks and a 4-byte tail.
    const std::string plain = RandomBytes(gen, 3 * 4096 + 4);
    TCipher_Blowfish whole(kPassword);
    const std::string expected = Encode(whole, plain);

    TCipher_Blowfish pieces(kPassword);
    // The 64-byte split falls on a block end, so the second call must continue the chain left by
    // the first.
    std::string chained = Encode(pieces, plain.substr(0, 64));
    chained += Encode(pieces, plain.substr(64));
    EXPECT_EQ(Mismatch(chained, expected), -1);

    TCipher_Blowfish streamed(kPassword);
    TMemoryStream source(plain), destination;
    std::vector<std::int64_t> progress;
    // The hook reports the running total after each chunk: 4096, 8192, 12288, then 12292 after the
    // tail. It is cleared at once, because it captures locals.
    ProgressHook = [&](const TProtection*, std::int64_t done, std::int64_t) { progress.push_back(done); };
    streamed.TransformStream(source, destination, true);
    ProgressHook = nullptr;
    EXPECT_EQ(Mismatch(destination.Bytes(), expected), -1);
    EXPECT_EQ(progress, (std::vector<std::int64_t> { 4096, 8192, 12288, 12292 }));

    // The decoding direction, chunk by chunk, gives the plain bytes back.
    TCipher_Blowfish reader(kPassword);
    TMemoryStream encrypted(destination.Bytes()), decrypted;
    reader.TransformStream(encrypted, decrypted, false);
    EXPECT_EQ(Mismatch(decrypted.Bytes(), plain), -1);
}

TEST(TCipher, ResetChainStartsAgainAtTheVector)
{
    TCipher_Blowfish cipher(kPassword);
    const std::string first = Encode(cipher, "sixteen bytes!!!");
    // Copied before the reset: ResetChain is expected to move the old feedback into Scratch and
    // put the vector back into Feedback.
    const std::vector<std::uint8_t> feedback(cipher.Feedback().begin(), cipher.Feedback().end());
    cipher.ResetChain();
    EXPECT_TRUE(std::equal(feedback.begin(), feedback.end(), cipher.Scratch().begin()));
    EXPECT_TRUE(std::ranges::equal(cipher.Feedback(), cipher.Vector()));
    // After the reset, the same 16 bytes, two whole blocks, code exactly as they did the first
    // time.
    EXPECT_EQ(Mismatch(Encode(cipher, "sixteen bytes!!!"), first), -1);
}

TEST(TCipher, WithoutAKeyCodingRaisesCode3)
{
    // Without a password, Flags stays 0, and any coding raises ECipherException with code 3 and
    // this message.
    TCipher_Blowfish cipher;
    EXPECT_EQ(cipher.Flags(), 0u);
    try {
        Encode(cipher, "data");
        FAIL() << "no exception";
    } catch (const ECipherException& e) {
        EXPECT_EQ(e.Code(), 3);
        EXPECT_STREQ(e.what(), "TCipher_Blowfish is not initialized call Init() or InitKey() before.");
    }
}

TEST(TCipher, ConstructionAndDestructionWipeEveryArea)
{
    {
        TCipher_Blowfish unkeyed;
        // An unkeyed cipher starts with 0xFF in its vector and feedback and 0 in its scratch
        // block.
        EXPECT_TRUE(std::ranges::all_of(unkeyed.Vector(), [](std::uint8_t b) { return b == 0xFF; }));
        EXPECT_TRUE(std::ranges::all_of(unkeyed.Feedback(), [](std::uint8_t b) { return b == 0xFF; }));
        EXPECT_TRUE(std::ranges::all_of(unkeyed.Scratch(), [](std::uint8_t b) { return b == 0x00; }));
    }

    std::map<std::string, std::vector<std::uint8_t>> released;
    // At destruction, each area is passed by name with its bytes; the map keeps the last report
    // per name. The hook is cleared before the map goes away.
    ReleaseHook = [&](std::string_view area, std::span<const std::uint8_t> bytes) {
        released[std::string(area)] = { bytes.begin(), bytes.end() };
    };
    {
        TCipher_Blowfish cipher(kPassword);
        Encode(cipher, std::string(21, 'x')); // leaves a partial block's T in the scratch block
    }
    ReleaseHook = nullptr;

    // Requiring non-empty bytes makes an area that was never reported fail, since operator[] gives
    // it an empty vector.
    const auto all = [](const std::vector<std::uint8_t>& bytes, std::uint8_t value) {
        return !bytes.empty() && std::ranges::all_of(bytes, [=](std::uint8_t b) { return b == value; });
    };
    EXPECT_TRUE(all(released["vector"], 0xFF));
    EXPECT_TRUE(all(released["feedback"], 0xFF));
    EXPECT_TRUE(all(released["scratch"], 0x00));
    EXPECT_TRUE(all(released["work"], 0x00));
    // The same 4168 bytes as WorkSize.
    EXPECT_EQ(released["work"].size(), 4168u);
    ASSERT_GE(released["digest"].size(), 32u);
    EXPECT_TRUE(all(released["digest"], 0x00));
}

class CipherFiles : public ::testing::Test {
protected:
    // Each test gets a fresh folder, whose File gives a path inside it.
    testsupport::ScratchFolder folder_;
};

TEST_F(CipherFiles, EncryptedFileHasTheLogsLengthAndDecodesByTheReadersRule)
{
    std::mt19937 gen(4100);
    const std::string plain = RandomBytes(gen, 4100); // 512 blocks and 4 bytes
    testsupport::WriteWholeFile(folder_.File("windows_pg.dll"), plain);
    // A temporary cipher: each file starts its chain at the vector.
    TCipher_Blowfish(kPassword).EncodeFileTo(folder_.File("windows_pg.dll"), folder_.File("12345_1.pgr"));

    const std::string encrypted = testsupport::ReadWholeFile(folder_.File("12345_1.pgr"));
    // The file is exactly as long as the log, and both decoders give the log back.
    ASSERT_EQ(encrypted.size(), 4100u);
    EXPECT_EQ(Mismatch(test::OpenSslDecodeLog(PasswordKey(kPassword), encrypted), plain), -1);
    EXPECT_EQ(Mismatch(DecryptLog(encrypted, kPassword), plain), -1);
}

TEST_F(CipherFiles, IdenticalLogsGiveIdenticalFilesAndAnExistingFileIsReplaced)
{
    const std::string plain(5000, 'p');
    testsupport::WriteWholeFile(folder_.File("log"), plain);
    // b.pgr starts longer (9000 bytes) than the result, so its size of 5000 afterwards shows the
    // old file was replaced, not overwritten in part.
    testsupport::WriteWholeFile(folder_.File("b.pgr"), std::string(9000, 'z'));
    TCipher_Blowfish(kPassword).EncodeFileTo(folder_.File("log"), folder_.File("a.pgr"));
    TCipher_Blowfish(kPassword).EncodeFileTo(folder_.File("log"), folder_.File("b.pgr"));
    EXPECT_EQ(
        Mismatch(testsupport::ReadWholeFile(folder_.File("a.pgr")), testsupport::ReadWholeFile(folder_.File("b.pgr"))),
        -1);
    EXPECT_EQ(testsupport::ReadWholeFile(folder_.File("b.pgr")).size(), 5000u);
}

TEST_F(CipherFiles, OneChangedByteChangesItsBlockAndEveryLaterOneOnly)
{
    std::mt19937 gen(3);
    std::string plain = RandomBytes(gen, 4100);
    testsupport::WriteWholeFile(folder_.File("before"), plain);
    // 2050 / 8 = 256, so block 256 holds the change.
    plain[2050] = static_cast<char>(plain[2050] ^ 0x01); // in block 256
    testsupport::WriteWholeFile(folder_.File("after"), plain);
    TCipher_Blowfish(kPassword).EncodeFileTo(folder_.File("before"), folder_.File("before.pgr"));
    TCipher_Blowfish(kPassword).EncodeFileTo(folder_.File("after"), folder_.File("after.pgr"));

    const std::string a = testsupport::ReadWholeFile(folder_.File("before.pgr"));
    const std::string b = testsupport::ReadWholeFile(folder_.File("after.pgr"));
    ASSERT_EQ(a.size(), b.size());
    // Includes the 4-byte tail as block 512. Blocks before 256 are unchanged; from 256 on, the
    // chain carries the change into every later block.
    for (std::size_t block = 0; block * 8 < a.size(); ++block) {
        const bool same = a.substr(block * 8, 8) == b.substr(block * 8, 8);
        EXPECT_EQ(same, block < 256) << "block " << block;
    }
}

TEST_F(CipherFiles, SourceThatCannotBeOpenedCreatesNoDestination)
{
    try {
        // The source is opened before the destination is made: the error names the path and the
        // system's reason, and no output file appears.
        TCipher_Blowfish(kPassword).EncodeFileTo(folder_.File("missing"), folder_.File("out.pgr"));
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_NE(std::string(e.what()).find(folder_.File("missing")), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(folder_.File("out.pgr")));
}

TEST_F(CipherFiles, DestinationThatCannotBeCreatedRaisesTheCreateError)
{
    testsupport::WriteWholeFile(folder_.File("log"), "line\r\n");
    // The folder does not exist, so the output file cannot be created.
    const std::string destination = folder_.File("no-such-folder/out.pgr");
    try {
        TCipher_Blowfish(kPassword).EncodeFileTo(folder_.File("log"), destination);
        FAIL() << "no exception";
    } catch (const EFCreateError& e) {
        EXPECT_NE(std::string(e.what()).find(destination), std::string::npos) << e.what();
    }
}

TEST_F(CipherFiles, WriteThatTakesFewerBytesRaisesTheWriteError)
{
    testsupport::WriteWholeFile(folder_.File("log"), std::string(10000, 'w'));
    // /dev/full opens but refuses to write, so the short write must raise.
    EXPECT_THROW(TCipher_Blowfish(kPassword).EncodeFileTo(folder_.File("log"), "/dev/full"), EWriteError);
}

// The size is the open file's: a log whose name has gone meanwhile is still
// coded whole, and a source whose size cannot be had raises instead of
// giving an empty file.
TEST_F(CipherFiles, SizeIsTheOpenFilesAndAFailureRaises)
{
    testsupport::WriteWholeFile(folder_.File("log"), std::string(3000, 'l'));
    // Size is taken from the open file, so renaming and then removing the name leaves it at 3000.
    TFileStream log(folder_.File("log"), TFileStream::Mode::OpenRead);
    std::filesystem::rename(folder_.File("log"), folder_.File("moved"));
    EXPECT_EQ(log.Size(), 3000);
    std::filesystem::remove(folder_.File("moved"));
    EXPECT_EQ(log.Size(), 3000);

    const std::string fifo = folder_.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK); // so opening to read does not block
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "abc", 3), 3);
    // A FIFO has no size to give, and both Size and EncodeFileTo must raise rather than code
    // nothing.
    EXPECT_THROW(TFileStream(fifo, TFileStream::Mode::OpenRead).Size(), EStreamError);
    EXPECT_THROW(TCipher_Blowfish(kPassword).EncodeFileTo(fifo, folder_.File("out.pgr")), EStreamError);
    ::close(writer);
}

TEST(TCipherStream, ReadThatDeliversNothingWhileBytesRemainRaisesTheReadError)
{
    TCipher_Blowfish cipher(kPassword);
    TMemoryStream source(std::string(5000, 'r')), destination;
    // Asks for 6000 bytes from a 5000-byte source. Once the source delivers nothing with 1000
    // still due, EReadError follows, and the 5000 bytes already coded stay in the destination.
    EXPECT_THROW(cipher.TransformStream(source, destination, true, 6000), EReadError);
    EXPECT_EQ(destination.Bytes().size(), 5000u);
}

} // namespace
} // namespace lagmonitor
