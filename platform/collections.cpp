#include "platform/collections.h"

POSITION CStringList::AddTail(const CString& s) {
  Node* n = new Node;
  n->value = s;
  n->prev = tail_;
  if (tail_ != nullptr) {
    tail_->next = n;
  } else {
    head_ = n;
  }
  tail_ = n;
  ++count_;
  return n;
}

POSITION CStringList::AddHead(const CString& s) {
  Node* n = new Node;
  n->value = s;
  n->next = head_;
  if (head_ != nullptr) {
    head_->prev = n;
  } else {
    tail_ = n;
  }
  head_ = n;
  ++count_;
  return n;
}

void CStringList::RemoveAt(POSITION pos) {
  Node* n = NodeOf(pos);
  if (n->prev != nullptr) {
    n->prev->next = n->next;
  } else {
    head_ = n->next;
  }
  if (n->next != nullptr) {
    n->next->prev = n->prev;
  } else {
    tail_ = n->prev;
  }
  delete n;
  --count_;
}

CString CStringList::RemoveHead() {
  CString s = GetHead();
  RemoveAt(head_);
  return s;
}

CString CStringList::RemoveTail() {
  CString s = GetTail();
  RemoveAt(tail_);
  return s;
}

void CStringList::RemoveAll() {
  Node* n = head_;
  while (n != nullptr) {
    Node* next = n->next;
    delete n;
    n = next;
  }
  head_ = tail_ = nullptr;
  count_ = 0;
}

CString& CStringList::GetHead() { return NodeOf(head_)->value; }
CString& CStringList::GetTail() { return NodeOf(tail_)->value; }

CString& CStringList::GetNext(POSITION& pos) {
  Node* n = NodeOf(pos);
  pos = n->next;
  return n->value;
}

CString& CStringList::GetPrev(POSITION& pos) {
  Node* n = NodeOf(pos);
  pos = n->prev;
  return n->value;
}

CString& CStringList::GetAt(POSITION pos) { return NodeOf(pos)->value; }

POSITION CStringList::FindIndex(int index) const {
  if (index < 0 || index >= count_) return nullptr;
  Node* n = head_;
  while (index-- > 0) n = n->next;
  return n;
}

POSITION CStringList::Find(const CString& s, POSITION after) const {
  Node* n = after != nullptr ? static_cast<Node*>(after)->next : head_;
  for (; n != nullptr; n = n->next)
    if (n->value == s) return n;
  return nullptr;
}
