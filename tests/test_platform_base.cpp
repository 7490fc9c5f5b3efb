// SPDX-License-Identifier: Zlib
// Strings and the owning array list.
#include <gtest/gtest.h>

#include <climits>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/OspBase.h"

using Osp::Base::E_OUT_OF_RANGE;
using Osp::Base::E_SUCCESS;
using Osp::Base::String;
using Osp::Base::Collection::ArrayList;

namespace {

// Checks the platform's String and ArrayList by their visible results: text, lengths, result codes
// and destructions. The String cases compare whole wide strings through W, so a refused call must
// show both its error and the unchanged text. The list cases share a fixture holding four heap
// objects, each of which writes its id to a vector when destroyed, so a test can tell which
// removals deleted and in what order. Teardown deletes whatever the list still holds, so an object
// the list must not delete has to be taken out before a test ends.
std::wstring W(const String& s) { return s.Wide(); }

TEST(String, AppendBuildsTextFromPiecesAndDecimalInts) {
    String s(L"Score: ");
    EXPECT_EQ(s.Append(1234), E_SUCCESS);
    EXPECT_EQ(s.Append(L' '), E_SUCCESS);
    EXPECT_EQ(s.Append(String("x")), E_SUCCESS);
    EXPECT_EQ(s.Append(L"yz"), E_SUCCESS);
    EXPECT_EQ(W(s), L"Score: 1234 xyz");

    // INT_MIN has no positive counterpart in int, so a conversion that negates first and then
    // writes digits would overflow on it. Zero must still give one digit.
    const struct {
        int value;
        const wchar_t* text;
    } cases[] = {{0, L"0"}, {7, L"7"}, {-5, L"-5"}, {-120, L"-120"}, {INT_MAX, L"2147483647"},
                 {INT_MIN, L"-2147483648"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        String t;
        t.Append(c.value);
        EXPECT_EQ(W(t), c.text);
        EXPECT_EQ(t.GetLength(), int(std::wcslen(c.text)));
    }
}

TEST(String, InsertAcceptsEveryPositionFromStartToEndAndNothingElse) {
    // With three characters the valid positions are 0 to 3: index 3 appends and gives 123:, index
    // 4 is refused. The text is compared after refusals too, since a failed Insert must change
    // nothing.
    const struct {
        int index;
        Osp::Base::result expected;
        const wchar_t* text;
    } cases[] = {{0, E_SUCCESS, L":123"}, {1, E_SUCCESS, L"1:23"}, {3, E_SUCCESS, L"123:"},
                 {4, E_OUT_OF_RANGE, L"123"}, {-1, E_OUT_OF_RANGE, L"123"}, {INT_MIN, E_OUT_OF_RANGE, L"123"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        String s(L"123");
        EXPECT_EQ(s.Insert(L':', c.index), c.expected);
        EXPECT_EQ(W(s), c.text);
    }
}

TEST(String, RemoveNeedsTheWholeSpanInside) {
    // A span is valid when index + count is at most 5, so 5,0 succeeds and 6,0 is refused although
    // it removes nothing. 1 + INT_MAX does not fit in an int, so a check by plain addition could
    // wrap and let that span through.
    const struct {
        int index;
        int count;
        Osp::Base::result expected;
        const wchar_t* text;
    } cases[] = {
        {0, 2, E_SUCCESS, L"cde"},       {3, 2, E_SUCCESS, L"abc"},
        {5, 0, E_SUCCESS, L"abcde"},     {0, 5, E_SUCCESS, L""},
        {4, 2, E_OUT_OF_RANGE, L"abcde"}, {6, 0, E_OUT_OF_RANGE, L"abcde"},
        {-1, 1, E_OUT_OF_RANGE, L"abcde"}, {1, -1, E_OUT_OF_RANGE, L"abcde"},
        {1, INT_MAX, E_OUT_OF_RANGE, L"abcde"}, {INT_MAX, INT_MAX, E_OUT_OF_RANGE, L"abcde"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + "," + std::to_string(c.count));
        String s(L"abcde");
        EXPECT_EQ(s.Remove(c.index, c.count), c.expected);
        EXPECT_EQ(W(s), c.text);
    }
}

TEST(String, EndsWithIsAPlainCaseSensitiveSuffixTest) {
    // No dot is needed before the suffix, so ballpng ends with png. An empty suffix matches, and a
    // suffix longer than the text does not.
    const struct {
        const wchar_t* text;
        const wchar_t* suffix;
        bool expected;
    } cases[] = {
        {L"/Res/ball.png", L"png", true},  {L"/Res/ball.PNG", L"png", false},
        {L"/Res/ball.png", L"PNG", false}, {L"/Res/ballpng", L"png", true},
        {L"png", L"png", true},            {L"ng", L"png", false},
        {L"/Res/ball.png", L"", true},     {L"", L"x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(String(c.text).ToUtf8()) + " / " + String(c.suffix).ToUtf8());
        EXPECT_EQ(String(c.text).EndsWith(String(c.suffix)), c.expected);
    }
}

TEST(String, ClearAssignAndCompare) {
    String s(L"abc");
    s.Clear();
    EXPECT_EQ(s.GetLength(), 0);
    s = L"wow";
    EXPECT_TRUE(s == String("wow"));
    EXPECT_TRUE(s != String("Wow"));
    EXPECT_FALSE(s != String(L"wow"));
    // Null assigns as empty text. The string held wow before, so length 0 shows that the old text
    // was dropped and not kept.
    s = static_cast<const wchar_t*>(nullptr);
    EXPECT_EQ(s.GetLength(), 0);
}

TEST(String, Utf8RoundTripsEveryPlaneAndReplacesMalformedBytes) {
    // One, two, three and four byte forms.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8F\x80";  // a é € 🏀
    const String s(text.c_str());
    // The last character is expected as a single element, so this needs a wchar_t wide enough for
    // 0x1F3C0. The ten bytes of UTF-8 thus count as length 4.
    EXPECT_EQ(W(s), (std::wstring{L'a', wchar_t(0xE9), wchar_t(0x20AC), wchar_t(0x1F3C0)}));
    EXPECT_EQ(s.GetLength(), 4);
    EXPECT_EQ(s.ToUtf8(), text);

    // A broken sequence gives one U+FFFD however many bytes it has: the four bytes from F4 decode
    // to a single mark. The byte that interrupts a sequence is kept, as the bracket after E2 82
    // shows.
    const struct {
        const char* bytes;
        std::wstring decoded;
    } malformed[] = {
        {"x\xFFy", {L'x', 0xFFFD, L'y'}},              // not a lead byte
        {"x\xC3", {L'x', 0xFFFD}},                      // cut off at the end
        {"\xE2\x82(", {0xFFFD, L'('}},                  // cut off before a plain byte
        {"\xC0\xAF", {0xFFFD}},                         // overlong '/'
        {"\xED\xA0\x80", {0xFFFD}},                     // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", {0xFFFD}},                 // past U+10FFFF
    };
    for (const auto& c : malformed) {
        SCOPED_TRACE(c.bytes);
        const String m(c.bytes);
        EXPECT_EQ(W(m), c.decoded);
        // Whatever was decoded encodes back to valid UTF-8 that decodes the same.
        EXPECT_EQ(W(String(m.ToUtf8().c_str())), c.decoded);
    }
}

// Counts its own destructions, to see which removals delete.
class Counted : public Osp::Base::Object {
public:
    Counted(int id, std::vector<int>& deaths) : m_id(id), m_deaths(deaths) {}
    ~Counted() override { m_deaths.push_back(m_id); }
    int Id() const { return m_id; }

private:
    int m_id;
    // Held by reference and written by the destructor, so the vector must outlive every Counted.
    std::vector<int>& m_deaths;
};

class ArrayListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Four objects follow, so the 2 given here does not limit how many the list can hold.
        ASSERT_EQ(m_list.Construct(2), E_SUCCESS);
        for (int id = 0; id < 4; ++id) m_list.Add(*new Counted(id, m_deaths));
    }
    void TearDown() override { m_list.RemoveAll(true); }

    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (int i = 0; i < m_list.GetCount(); ++i) ids.push_back(static_cast<const Counted*>(m_list.GetAt(i))->Id());
        return ids;
    }

    std::vector<int> m_deaths;
    ArrayList m_list;
};

TEST_F(ArrayListTest, AddKeepsTheObjectItselfInOrder) {
    Counted local(9, m_deaths);
    m_list.Add(local);
    EXPECT_EQ(m_list.GetAt(4), &local);
    EXPECT_EQ(Ids(), (std::vector<int>{0, 1, 2, 3, 9}));
    m_list.RemoveAt(4, false);  // local is not the list's to delete
    EXPECT_EQ(m_list.GetAt(-1), nullptr);
    EXPECT_EQ(m_list.GetAt(4), nullptr);
}

TEST_F(ArrayListTest, RemoveAtShiftsLaterItemsAndDeletesOnlyWhenAsked) {
    Osp::Base::Object* kept = m_list.GetAt(1);
    EXPECT_EQ(m_list.RemoveAt(1, false), E_SUCCESS);
    EXPECT_EQ(Ids(), (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(m_deaths.empty());
    delete kept;

    EXPECT_EQ(m_list.RemoveAt(0, true), E_SUCCESS);
    EXPECT_EQ(Ids(), (std::vector<int>{2, 3}));
    // Id 1 comes first because the test itself deleted kept; id 0 follows from the RemoveAt that
    // was asked to delete.
    EXPECT_EQ(m_deaths, (std::vector<int>{1, 0}));

    EXPECT_EQ(m_list.RemoveAt(2, true), E_OUT_OF_RANGE);
    EXPECT_EQ(m_list.RemoveAt(-1, true), E_OUT_OF_RANGE);
    EXPECT_EQ(Ids(), (std::vector<int>{2, 3}));
    EXPECT_EQ(m_deaths.size(), 2u);
}

TEST_F(ArrayListTest, RemoveAllWithDeletionDeletesEachObjectOnce) {
    EXPECT_EQ(m_list.RemoveAll(true), E_SUCCESS);
    EXPECT_EQ(m_list.GetCount(), 0);
    EXPECT_EQ(m_deaths, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(m_list.RemoveAll(true), E_SUCCESS);  // nothing left to delete twice
    EXPECT_EQ(m_deaths.size(), 4u);
}

TEST_F(ArrayListTest, RemoveAllWithoutDeletionOnlyEmptiesTheList) {
    // The pointers are saved first because the list is the only holder, and after RemoveAll(false)
    // the test must delete the objects itself.
    std::vector<Osp::Base::Object*> items;
    for (int i = 0; i < m_list.GetCount(); ++i) items.push_back(m_list.GetAt(i));
    EXPECT_EQ(m_list.RemoveAll(false), E_SUCCESS);
    EXPECT_EQ(m_list.GetCount(), 0);
    EXPECT_TRUE(m_deaths.empty());
    for (Osp::Base::Object* o : items) delete o;
    EXPECT_EQ(m_deaths.size(), 4u);
}

}  // namespace
