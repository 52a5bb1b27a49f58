// The two language libraries as the programs see them: loaded as shared libraries, one export.

#include "TextTable.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>

namespace {

using StrLadenFn = void (*)(int32_t, unsigned char *);

// Wraps one shared library and its StrLaden export. Copying is deleted, so the handle is closed
// only once.
class Library
{
public:
    // RTLD_NOW resolves every symbol at load, so a library with an unresolved symbol fails here.
    // RTLD_LOCAL keeps each library's symbols to itself, so the two same-named exports do not mix.
    explicit Library(const char *path) : m_handle(dlopen(path, RTLD_NOW | RTLD_LOCAL))
    {
        // If dlopen fails, the function pointer stays null, loaded() reports false and dlerror
        // gives the reason.
        if (m_handle != nullptr)
            m_strLaden = reinterpret_cast<StrLadenFn>(dlsym(m_handle, "StrLaden"));
    }
    ~Library()
    {
        if (m_handle != nullptr)
            dlclose(m_handle);
    }
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    bool loaded() const { return m_strLaden != nullptr; }

    // The counted result as its bytes; the buffer is filled with garbage first.
    std::string text(int32_t ident) const
    {
        // The 256 bytes hold a length byte and up to 255 text bytes. They are filled with 0xAA
        // first, so a byte the call leaves unwritten is not mistaken for a valid result.
        std::array<unsigned char, 256> result;
        result.fill(0xAA);
        m_strLaden(ident, result.data());
        // Byte 0 holds the length, and the bytes after it are returned as they are, without
        // decoding.
        return std::string(reinterpret_cast<const char *>(result.data() + 1), result[0]);
    }

private:
    void *m_handle;
    StrLadenFn m_strLaden = nullptr;
};

// Each library is opened once, on first use, and stays open until the process ends; all tests
// share it.
const Library &Dulanr()
{
    static const Library library(DULANR_PATH);
    return library;
}

const Library &Oxawinr()
{
    static const Library library(OXAWINR_PATH);
    return library;
}

struct Lookup
{
    int32_t ident;
    const char *expected;   // Windows-1252 bytes
};

TEST(StrLaden, BothLibrariesExportIt)
{
    ASSERT_TRUE(Dulanr().loaded()) << dlerror();
    ASSERT_TRUE(Oxawinr().loaded()) << dlerror();
}

// A number is base plus index: 30041 is German caption 41, 33041 its English caption, and 50041
// and 53041 the hints. Trailing and inner blanks are kept byte for byte, as in "A&usschneiden ".
TEST(StrLaden, ServerTextsByNumber)
{
    const Lookup cases[] = {
        {30041, "&Protokoll (OXA-LAN)"},
        {33041, "&Protocol (OXA LAN)"},
        {50041, "Zeigt Information zum Datenaustausch mit OXA-LAN"},
        {53041, "Shows information on the data exchange with OXA-LAN"},
        {30100, "DDE- Server f\xFCr den Zugriff auf"},
        {30003, "\xD6&ffnen"},
        {30012, "A&usschneiden "},
        {33033, "Abor&t Transmission."},
        {33137, "balance"},
        {50017, "Eine Zeichenfolge und suchen und ersetzen"},
        {30162, "&Schlie\xDF" "en"},
        {30202, "Standard (*.TXT)|*.TXT| Text (*.DAT)|*.DAT| Alle (*.*)|*.*"},
        {36001, "&Terminale"},
        {56034, "Determina automaticamente la velocit\xE0 di trasmissione"},
        {39044, "&Alem\xE3o"},
        {59001, "Terminal OXA"},
        {59031, "Escolhe e configura a interface s\xE9rie"},
    };
    for (const Lookup &c : cases)
        EXPECT_EQ(Dulanr().text(c.ident), c.expected) << c.ident;
}

// A caption can be empty where its hint exists (30708 and 50708), and a hint can be empty where
// its caption exists (30900 and 50900).
TEST(StrLaden, ClientTextsByNumber)
{
    const Lookup cases[] = {
        {30001, "&Programm"},
        {33001, "&Program"},
        {36001, "&Programma"},
        {39001, "&Programa"},
        {50092, "Schriftgr\xF6\xDF" "e f\xFCr den Druck"},
        {30708, ""},
        {50708, "%d Nachkommastellen"},
        {32738, "einige &COM-Server sowie R7225"},
        {32543, "Terminal (*.TXT)|*.TXT| Station (*.DAT)|*.DAT| Alle (*.*)|*.*"},
        {41704, "&Ligar"},
        {30010, "S&chlie\xDF" "en"},
        {30904, "Der Text '%s' wurde nicht gefunden."},
        {50901, "Stationsbefehle eingeben; Enter sendet die Zeile"},
        {30900, "Terminal"},
        {50900, ""},
    };
    for (const Lookup &c : cases)
        EXPECT_EQ(Oxawinr().text(c.ident), c.expected) << c.ident;
}

// Number 30000 is index 0, which holds no text. Numbers outside the bases and both ends of int32_t
// also give the empty text.
TEST(StrLaden, UnknownNumbersGiveTheEmptyText)
{
    for (const Library *library : {&Dulanr(), &Oxawinr()})
        for (int32_t ident : {0, -1, 9, 30000, 32999, 62999, 65535, INT32_MIN, INT32_MAX})
            EXPECT_EQ(library->text(ident), "") << ident;
    for (int32_t ident : {30009, 50100, 50200})
        EXPECT_EQ(Dulanr().text(ident), "") << ident;
    for (int32_t ident : {30014, 50120, 30091})
        EXPECT_EQ(Oxawinr().text(ident), "") << ident;
}

// The numbers the LAN server's library holds in every language; 139 is the device path of the
// settings dialog, 179 the missing help file, 2960-2972 the find and replace dialogs that both
// libraries hold (179 and 2960-2972 as captions only).
std::set<int> ServerCaptionNumbers()
{
    // Each run is inclusive, which gives 100 numbers in all.
    std::set<int> numbers;
    const std::pair<int, int> runs[] = {{1, 8},     {10, 19},   {30, 34},   {40, 47},  {50, 53},
                                        {100, 101}, {120, 122}, {130, 139}, {140, 147}, {150, 153},
                                        {160, 168}, {170, 182}, {200, 202}, {2960, 2972}};
    for (const auto &[first, last] : runs)
        for (int n = first; n <= last; ++n)
            numbers.insert(n);
    return numbers;
}

TEST(StrLaden, ServerHoldsExactlyItsNumbersInEveryLanguage)
{
    const std::set<int> captions = ServerCaptionNumbers();
    std::set<int> hints = captions;
    // Hints leave out 100, 101, 179–182, 200–202 and 2960–2972. These are 22 numbers, which leaves
    // 78.
    for (int n : {100, 101, 179, 180, 181, 182, 200, 201, 202})   // 180-182: the parity names
        hints.erase(n);
    for (int n = 2960; n <= 2972; ++n)
        hints.erase(n);
    ASSERT_EQ(captions.size(), 100u);
    ASSERT_EQ(hints.size(), 78u);

    // Language L reads captions from 30000 + 3000·L and hints 20000 above that. Every index below
    // 3000 must have a text exactly when it is listed; for example, Italian caption 41 is 36041.
    for (int language = 0; language < 4; ++language) {
        const int captionBase = 30000 + 3000 * language;
        for (int n = 0; n < 3000; ++n) {
            EXPECT_EQ(!Dulanr().text(captionBase + n).empty(), captions.contains(n))
                << "language " << language << " caption " << n;
            EXPECT_EQ(!Dulanr().text(captionBase + 20000 + n).empty(), hints.contains(n))
                << "language " << language << " hint " << n;
        }
    }
}

// English hint n (53000 + n) is compared with the Italian (56000 + n) and the Portuguese (59000 +
// n). An empty English text never counts as a copy.
TEST(StrLaden, TranslationsAreNotCopiesOfTheEnglish)
{
    int italianCopies = 0;
    int portugueseCopies = 0;
    for (int n : ServerCaptionNumbers()) {
        const std::string english = Dulanr().text(53000 + n);
        italianCopies += !english.empty() && english == Dulanr().text(56000 + n);
        portugueseCopies += !english.empty() && english == Dulanr().text(59000 + n);
    }
    // Only texts like "COM1, COM2, .. COM256" and "Status: Clear to Send" read alike.
    EXPECT_LE(italianCopies, 8);
    EXPECT_LE(portugueseCopies, 8);
}

// German text 30000 + n must exist in the client. Both libraries must hold the same text for each
// language, and every non-German text must differ from the German.
TEST(StrLaden, BothLibrariesHoldTheFindDialogsTextsTranslated)
{
    for (int n = 2960; n <= 2972; ++n) {
        const std::string german = Oxawinr().text(30000 + n);
        EXPECT_NE(german, "") << n;
        for (int language = 0; language < 4; ++language) {
            const int id = 30000 + 3000 * language + n;
            EXPECT_EQ(Dulanr().text(id), Oxawinr().text(id)) << id;
            if (language > 0) {
                EXPECT_NE(Oxawinr().text(id), german) << id;
            }
        }
    }
}

// For every index from 1 to 2999, for captions and hints alike, each other language has a text
// exactly when German has one.
TEST(StrLaden, ClientHasEveryNumberInAllFourLanguages)
{
    for (int n = 1; n < 3000; ++n) {
        for (int hint : {0, 20000}) {
            const bool german = !Oxawinr().text(30000 + hint + n).empty();
            for (int language = 1; language < 4; ++language)
                EXPECT_EQ(!Oxawinr().text(30000 + 3000 * language + hint + n).empty(), german)
                    << "language " << language << (hint ? " hint " : " caption ") << n;
        }
    }
}

// The 300 two-byte characters become 300 single bytes, and the copy cuts them to 255. The length
// byte is 255, and the last slot, result[255], still holds a whole character.
TEST(CopyText, CutsAt255Characters)
{
    std::string longText;
    for (int i = 0; i < 300; ++i)
        longText += "\xC3\xA4";   // 'ä', two bytes in UTF-8, one in Windows-1252
    const TextEntry table[] = {{30001, longText.c_str()}};

    std::array<unsigned char, 256> result;
    result.fill(0);
    CopyText({table}, 30001, result.data());
    EXPECT_EQ(result[0], 255);
    EXPECT_EQ(result[1], 0xE4);
    EXPECT_EQ(result[255], 0xE4);
}

// These characters lie in 0x80–0x9F, where Windows-1252 and Latin-1 differ, so a Latin-1
// conversion would not give these bytes.
TEST(CopyText, MapsTheUpperHalfOfWindows1252)
{
    const TextEntry table[] = {{30001, "\xE2\x82\xAC \xE2\x80\x93 \xC5\xBD \xC3\xBF"}};   // "€ – Ž ÿ"
    std::array<unsigned char, 256> result{};
    CopyText({table}, 30001, result.data());
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(result.data() + 1), result[0]),
              "\x80 \x96 \x8E \xFF");
}

// Each table in the list is searched, and a number found in none gives length 0. A null result
// pointer must be accepted without any write.
TEST(CopyText, SearchesEveryTableAndIgnoresANullResult)
{
    const TextEntry german[] = {{30001, "a"}, {30005, "b"}};
    const TextEntry english[] = {{33001, "c"}};
    std::array<unsigned char, 256> result{};
    CopyText({german, english}, 33001, result.data());
    EXPECT_EQ(result[0], 1);
    EXPECT_EQ(result[1], 'c');
    CopyText({german, english}, 30004, result.data());
    EXPECT_EQ(result[0], 0);
    CopyText({german, english}, 30001, nullptr);
}

// The second argument is the language, 2 here, so only 36000 and 56000 numbers belong. Numbers
// must rise strictly, so a repeat fails, and each text must be complete UTF-8 whose characters
// Windows-1252 can hold.
TEST(ValidTable, RejectsDisorderForeignNumbersAndCharactersOutsideTheCodePage)
{
    const TextEntry sorted[] = {{36001, "x"}, {56001, "\xC3\xA0"}};
    const TextEntry unsorted[] = {{36002, "x"}, {36001, "y"}};
    const TextEntry twice[] = {{36001, "x"}, {36001, "y"}};
    const TextEntry otherLanguage[] = {{33001, "x"}};
    const TextEntry notAnsi[] = {{36001, "\xE2\x86\x92"}};   // an arrow
    const TextEntry broken[] = {{36001, "\xC3"}};
    EXPECT_TRUE(ValidTable(sorted, 2));
    EXPECT_FALSE(ValidTable(unsorted, 2));
    EXPECT_FALSE(ValidTable(twice, 2));
    EXPECT_FALSE(ValidTable(otherLanguage, 2));
    EXPECT_FALSE(ValidTable(notAnsi, 2));
    EXPECT_FALSE(ValidTable(broken, 2));
}

} // namespace
