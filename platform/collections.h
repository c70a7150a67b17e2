// The class library's collections: CArray (a growable array with a growth step), CPtrArray and
// CStringList. Bad indices raise CInvalidArgException; an allocation failure raises
// CMemoryException.
#pragma once

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/cstring.h"
#include "platform/exceptions.h"

template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CArray {
 public:
  CArray() = default;
  CArray(const CArray&) = default;
  CArray& operator=(const CArray&) = default;
  virtual ~CArray() = default;

  int GetSize() const { return static_cast<int>(v_.size()); }
  int GetCount() const { return static_cast<int>(v_.size()); }
  int GetUpperBound() const { return GetSize() - 1; }
  BOOL IsEmpty() const { return v_.empty(); }

  // Sets the size (new elements are value-initialised: null for pointers) and, when growBy is
  // not -1, the growth step.
  void SetSize(int newSize, int growBy = -1) {
    if (newSize < 0) AfxThrowInvalidArgException();
    if (growBy >= 0) growBy_ = growBy;
    Guard([&] {
      Reserve(static_cast<size_t>(newSize));
      v_.resize(static_cast<size_t>(newSize));
    });
  }

  const TYPE& GetAt(int index) const {
    Check(index);
    return v_[static_cast<size_t>(index)];
  }
  TYPE& ElementAt(int index) {
    Check(index);
    return v_[static_cast<size_t>(index)];
  }
  void SetAt(int index, ARG_TYPE element) {
    Check(index);
    v_[static_cast<size_t>(index)] = element;
  }
  TYPE& operator[](int index) { return ElementAt(index); }
  const TYPE& operator[](int index) const { return GetAt(index); }
  TYPE* GetData() { return v_.empty() ? nullptr : v_.data(); }
  const TYPE* GetData() const { return v_.empty() ? nullptr : v_.data(); }

  int Add(ARG_TYPE element) {
    Guard([&] {
      Reserve(v_.size() + 1);
      v_.push_back(element);
    });
    return GetSize() - 1;
  }

  // Inserts count copies before the index; an index at or beyond the end first extends the
  // array with value-initialised elements up to it.
  void InsertAt(int index, ARG_TYPE element, int count = 1) {
    if (index < 0 || count < 0) AfxThrowInvalidArgException();
    Guard([&] {
      if (static_cast<size_t>(index) > v_.size()) {
        Reserve(static_cast<size_t>(index) + static_cast<size_t>(count));
        v_.resize(static_cast<size_t>(index));
      } else {
        Reserve(v_.size() + static_cast<size_t>(count));
      }
      v_.insert(v_.begin() + index, static_cast<size_t>(count), element);
    });
  }

  void RemoveAt(int index, int count = 1) {
    if (index < 0 || count < 0 || index + count > GetSize()) AfxThrowInvalidArgException();
    v_.erase(v_.begin() + index, v_.begin() + index + count);
  }

  void RemoveAll() {
    v_.clear();
    v_.shrink_to_fit();
  }

  void Copy(const CArray& src) { Guard([&] { v_ = src.v_; }); }
  int Append(const CArray& src) {
    const int old = GetSize();
    Guard([&] { v_.insert(v_.end(), src.v_.begin(), src.v_.end()); });
    return old;
  }

 private:
  void Check(int index) const {
    if (index < 0 || index >= GetSize()) AfxThrowInvalidArgException();
  }
  // Grows the storage by the growth step (or by a step that scales with the size when none
  // was set), so that appends stay amortised constant.
  void Reserve(size_t needed) {
    if (needed <= v_.capacity()) return;
    size_t step = growBy_ > 0 ? static_cast<size_t>(growBy_) : std::max<size_t>(4, v_.size() / 8);
    if (step > 1024) step = 1024;
    size_t cap = v_.capacity() + step;
    if (cap < needed) cap = needed;
    if (cap < v_.capacity() * 3 / 2) cap = v_.capacity() * 3 / 2;
    v_.reserve(cap);
  }
  template <typename F>
  static void Guard(F&& f) {
    try {
      f();
    } catch (const std::bad_alloc&) {
      AfxThrowMemoryException();
    } catch (const std::length_error&) {
      AfxThrowMemoryException();
    }
  }

  std::vector<TYPE> v_;
  int growBy_ = 0;
};

class CPtrArray : public CArray<void*, void*> {};

// An opaque position in a list.
struct __POSITION {};
using POSITION = __POSITION*;

class CStringList {
 public:
  CStringList() = default;
  CStringList(const CStringList&) = delete;
  CStringList& operator=(const CStringList&) = delete;
  virtual ~CStringList() { RemoveAll(); }

  int GetCount() const { return count_; }
  int GetSize() const { return count_; }
  BOOL IsEmpty() const { return count_ == 0; }

  POSITION AddTail(const CString& s);
  POSITION AddHead(const CString& s);
  CString RemoveHead();
  CString RemoveTail();
  void RemoveAt(POSITION pos);
  void RemoveAll();

  // The head and tail raise CInvalidArgException on an empty list.
  CString& GetHead();
  CString& GetTail();
  POSITION GetHeadPosition() const { return Pos(head_); }
  POSITION GetTailPosition() const { return Pos(tail_); }
  // Returns the element at pos and moves pos to the next one (null after the last).
  CString& GetNext(POSITION& pos);
  CString& GetPrev(POSITION& pos);
  CString& GetAt(POSITION pos);
  void SetAt(POSITION pos, const CString& s) { GetAt(pos) = s; }
  // The position of the element at the index, or null.
  POSITION FindIndex(int index) const;
  POSITION Find(const CString& s, POSITION after = nullptr) const;

 private:
  struct Node : __POSITION {
    CString value;
    Node* prev = nullptr;
    Node* next = nullptr;
  };
  static POSITION Pos(Node* n) { return n; }
  static Node* NodeOf(POSITION p) {
    if (p == nullptr) AfxThrowInvalidArgException();
    return static_cast<Node*>(p);
  }

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int count_ = 0;
};
