// The class library's exceptions. Strings and arrays raise them; the program catches them only
// in the HTTP client's catch-all.
#pragma once

class CException {
 public:
  virtual ~CException() = default;
  virtual const char* What() const { return "CException"; }
  // The class library's heap exceptions delete themselves; ours are thrown by value, so this
  // does nothing and exists for code written against that habit.
  void Delete() {}
};

class CMemoryException : public CException {
 public:
  const char* What() const override { return "out of memory"; }
};

class CInvalidArgException : public CException {
 public:
  const char* What() const override { return "invalid argument"; }
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowInvalidArgException();
