// SPDX-License-Identifier: Zlib
// OspBase.cpp: Object, String and ArrayList of our Osp::Base stand-in.
#include "platform/OspBase.h"

#include <cstdint>
#include <functional>

namespace Osp {
namespace Base {

// Implements text held as wide characters and a list of object pointers. UTF-8 is decoded on the
// way in by FromUtf8 and encoded on the way out by ToUtf8, both treating one wchar_t as one code
// point. Edits with a bad index or argument return an error code and leave the contents as they
// were. Object hashes by address, while String hashes by content to agree with its Equals. The
// list stores addresses, and its remove calls delete objects only when asked to.
int Object::GetHashCode() const {
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(this) >> 3);
}

namespace {

// Decodes UTF-8; a malformed byte becomes U+FFFD rather than stopping the text.
std::wstring FromUtf8(const char* s) {
    std::wstring out;
    if (!s) return out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        unsigned c = *p;
        int extra = 0;
        unsigned cp = 0;
        // The lead byte's high bits tell how many continuation bytes follow, and its low bits
        // start the code point. A stray continuation byte, or one from 0xF8 up, matches no pattern
        // and becomes one U+FFFD.
        if (c < 0x80) { cp = c; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else { out.push_back(0xFFFD); ++p; continue; }
        ++p;
        int got = 0;
        // Each continuation byte adds six bits: E2 82 AC starts with 2, then gives 0x82, then
        // 0x20AC. The terminating zero is not a continuation byte, so a sequence cut off by the
        // end of the text never reads past it.
        while (got < extra && (p[got] & 0xC0) == 0x80) {
            cp = (cp << 6) | (p[got] & 0x3F);
            ++got;
        }
        // A cut-off sequence is one bad character, resumed at the byte that cut it.
        if (got < extra) { out.push_back(0xFFFD); p += got; continue; }
        p += extra;
        // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not
        // characters; letting them through would not survive ToUtf8.
        static const unsigned kMinForLength[] = {0, 0x80, 0x800, 0x10000};
        // For example C0 80 decodes to 0 with one extra byte, below the minimum of 0x80, so it
        // becomes U+FFFD and not an embedded null.
        if (cp < kMinForLength[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
        out.push_back(static_cast<wchar_t>(cp));
    }
    return out;
}

}  // namespace

// A std::wstring must not be built from a null pointer, so null is taken as empty text.
String::String(const wchar_t* text) : m_text(text ? text : L"") {}
String::String(const char* text) : m_text(FromUtf8(text)) {}

String& String::operator=(const wchar_t* text) {
    m_text = text ? text : L"";
    return *this;
}

result String::Append(const wchar_t* text) {
    // Unlike construction and assignment, which take null as empty, appending null is refused.
    if (!text) return E_INVALID_ARG;
    m_text += text;
    return E_SUCCESS;
}

result String::Append(wchar_t ch) {
    m_text.push_back(ch);
    return E_SUCCESS;
}

result String::Append(const String& text) {
    m_text += text.m_text;
    return E_SUCCESS;
}

result String::Append(int value) {
    m_text += std::to_wstring(value);
    return E_SUCCESS;
}

result String::Insert(wchar_t ch, int index) {
    // An index equal to the length is allowed and inserts at the end.
    if (index < 0 || index > GetLength()) return E_OUT_OF_RANGE;
    m_text.insert(m_text.begin() + index, ch);
    return E_SUCCESS;
}

result String::Remove(int index, int count) {
    // Comparing count with the length left after index avoids the overflow that index + count
    // could cause. With length 5 and index 3, a count of 2 passes and 3 is refused; index 5 with
    // count 0 succeeds and removes nothing.
    if (index < 0 || count < 0 || index > GetLength() || count > GetLength() - index)
        return E_OUT_OF_RANGE;
    m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return E_SUCCESS;
}

bool String::EndsWith(const String& suffix) const {
    const std::wstring& s = suffix.m_text;
    // The size test comes first because the unsigned subtraction after it would wrap for a suffix
    // longer than the text. An empty suffix matches.
    return s.size() <= m_text.size() &&
           m_text.compare(m_text.size() - s.size(), s.size(), s) == 0;
}

bool String::StartsWith(const String& prefix, int startIndex) const {
    if (startIndex < 0 || startIndex > GetLength()) return false;
    const std::wstring& s = prefix.m_text;
    return m_text.size() - static_cast<size_t>(startIndex) >= s.size() &&
           m_text.compare(static_cast<size_t>(startIndex), s.size(), s) == 0;
}

bool String::Equals(const Object& other) const {
    // The cast gives null for an object that is not a String, which then compares as unequal.
    const String* o = dynamic_cast<const String*>(&other);
    return o && o->m_text == m_text;
}

int String::GetHashCode() const {
    return static_cast<int>(std::hash<std::wstring>()(m_text));
}

std::string String::ToUtf8() const {
    std::string out;
    for (wchar_t wc : m_text) {
        unsigned cp = static_cast<unsigned>(wc);
        // The branches run by rising value, and the surrogate test must stand before the
        // three-byte case, whose range would otherwise take surrogates in.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            out += "\xEF\xBF\xBD";  // a lone surrogate has no UTF-8 form
        } else if (cp < 0x10000) {
            // U+20AC is split into 2, 0x02 and 0x2C, giving the bytes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x110000) {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            // Reached from 0x110000 up, including negative wchar_t values, which the cast to
            // unsigned made large.
            out += "\xEF\xBF\xBD";
        }
    }
    return out;
}

namespace Collection {

result ArrayList::Construct(int capacity) {
    if (capacity < 0) return E_INVALID_ARG;
    // Only storage is set aside; the count does not change.
    m_items.reserve(static_cast<size_t>(capacity));
    return E_SUCCESS;
}

result ArrayList::Add(const Object& obj) {
    // Only the address is kept, so the object must outlive its entry. The const is dropped because
    // GetAt and the deleting removals need a mutable pointer.
    m_items.push_back(const_cast<Object*>(&obj));
    return E_SUCCESS;
}

Object* ArrayList::GetAt(int index) {
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_items[static_cast<size_t>(index)];
}

const Object* ArrayList::GetAt(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_items[static_cast<size_t>(index)];
}

result ArrayList::RemoveAt(int index, bool deleteObject) {
    if (index < 0 || index >= GetCount()) return E_OUT_OF_RANGE;
    Object* obj = m_items[static_cast<size_t>(index)];
    // The entry goes before the object is deleted, so a destructor that looks at this list does
    // not find the dying object.
    m_items.erase(m_items.begin() + index);
    if (deleteObject) delete obj;
    return E_SUCCESS;
}

result ArrayList::RemoveAll(bool deleteObjects) {
    std::vector<Object*> items;
    items.swap(m_items);  // the list is empty before any destructor runs
    // Each entry is deleted in turn, so an object added twice must not be removed this way: it
    // would be deleted twice.
    if (deleteObjects)
        for (Object* obj : items) delete obj;
    return E_SUCCESS;
}

}  // namespace Collection
}  // namespace Base
}  // namespace Osp
