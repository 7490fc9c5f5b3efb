// SPDX-License-Identifier: Zlib
// OspBase.h: our stand-in for the phone framework's base area (Osp::Base).
// Provides result codes, the root Object, a wide String and the owning
// ArrayList that the game and the sprite library call. Only the operations
// those callers use exist, with the behaviour they rely on.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Osp {
namespace Base {

// Platform results: 0 is success, anything else a failure code.
using result = unsigned long;
constexpr result E_SUCCESS = 0;
constexpr result E_FAILURE = 0x80010001UL;
constexpr result E_INVALID_ARG = 0x80010002UL;
constexpr result E_OUT_OF_RANGE = 0x80010003UL;
constexpr result E_INVALID_STATE = 0x80010004UL;
constexpr result E_FILE_NOT_FOUND = 0x80010005UL;
constexpr result E_ACCESS_DENIED = 0x80010006UL;
constexpr result E_OUT_OF_MEMORY = 0x80010007UL;
constexpr result E_OBJ_NOT_FOUND = 0x80010008UL;
constexpr result E_IO = 0x80010009UL;

inline bool IsFailed(result r) { return r != E_SUCCESS; }

// Root of everything a platform collection can hold and delete.
class Object {
public:
    Object() = default;
    virtual ~Object() = default;
    // Identity comparison unless a subclass says otherwise.
    virtual bool Equals(const Object& other) const { return this == &other; }
    virtual int GetHashCode() const;
};

// Wide text (wchar_t code points). Lengths and indices count characters.
class String : public Object {
public:
    String() = default;
    String(const wchar_t* text);
    String(const char* text);  // narrow text is read as UTF-8
    String(const String& other) = default;
    String& operator=(const String& other) = default;
    String& operator=(const wchar_t* text);
    ~String() override = default;

    result Append(const wchar_t* text);
    result Append(wchar_t ch);
    result Append(const String& text);
    result Append(int value);  // decimal, with a leading '-' when negative
    // Inserts ch before position index (0 .. length); E_OUT_OF_RANGE otherwise.
    result Insert(wchar_t ch, int index);
    // Removes count characters from index; E_OUT_OF_RANGE when the span is not inside.
    result Remove(int index, int count);
    void Clear() { m_text.clear(); }
    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool EndsWith(const String& suffix) const;  // plain, case-sensitive
    bool StartsWith(const String& prefix, int startIndex = 0) const;
    const wchar_t* GetPointer() const { return m_text.c_str(); }

    bool operator==(const String& other) const { return m_text == other.m_text; }
    bool operator!=(const String& other) const { return m_text != other.m_text; }
    bool Equals(const Object& other) const override;
    int GetHashCode() const override;

    // Host side: the text as UTF-8, for file names, SQL and logs.
    std::string ToUtf8() const;
    const std::wstring& Wide() const { return m_text; }

private:
    std::wstring m_text;
};

namespace Collection {

// Ordered list of object pointers. Add stores the pointer, not a copy; the
// list deletes objects only when a removal is asked to (deleteObject true).
// Destroying the list deletes nothing: owners empty it with RemoveAll(true).
class ArrayList : public Object {
public:
    ArrayList() = default;
    ~ArrayList() override = default;
    ArrayList(const ArrayList&) = delete;
    ArrayList& operator=(const ArrayList&) = delete;

    result Construct(int capacity = 10);
    result Add(const Object& obj);
    // Null when index is outside 0 .. count-1.
    Object* GetAt(int index);
    const Object* GetAt(int index) const;
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // Moves the later items down by one; deletes the removed object when asked.
    result RemoveAt(int index, bool deleteObject);
    result RemoveAll(bool deleteObjects);

private:
    std::vector<Object*> m_items;
};

}  // namespace Collection
}  // namespace Base
}  // namespace Osp
