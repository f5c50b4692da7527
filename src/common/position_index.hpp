#pragma once
// An ordered list with stable nodes: access by position, the position of a node,
// insertion at a position and removal of a node each take O(log n) expected time.
//
// It is a treap ordered by position: every node counts the members of its subtree (so a
// position is found by descending) and links to its parent (so a node found through a key
// table learns its position by climbing). Priorities come from a generator inside the
// list and never from the members, so no sequence of operations can unbalance it.
// Nodes never move: a pointer to one stays valid until that node is removed.
//
// Most lists are filled at the end and then read, by position (For i = 1 To Count) or
// first to last. For those the list also keeps a table of its nodes in order, valid
// while every change since it was built added or removed at the end: reads by position
// then cost one array access and a walk reads an array, as fast as a plain vector. Any
// other change drops the table; the next walk (linear anyway) builds it again. Without
// the table, the list remembers the last node At reached, so stepping to a neighbour
// costs O(1). Both make the const reads unsafe to share between threads, as the whole
// collection is.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace morvek::detail {

template <typename Payload>
class Position_Index {
 public:
  class Node {
    // The links come first: a descent reads only them, from one cache line per node.
    friend class Position_Index;
    Node* parent_ = nullptr;
    Node* left_ = nullptr;
    Node* right_ = nullptr;
    std::size_t size_ = 1;  // nodes in the subtree rooted here
    std::uint64_t priority_ = 0;

   public:
    explicit Node(Payload p) : payload(std::move(p)) {}
    Payload payload;
  };

  Position_Index() = default;
  Position_Index(const Position_Index&) = delete;
  Position_Index& operator=(const Position_Index&) = delete;
  ~Position_Index() { Clear(); }

  std::size_t Size() const noexcept { return Size_Of(root_); }

  // The node at 0-based `index` (index < Size()).
  Node* At(std::size_t index) const noexcept {
    assert(index < Size());
    if (in_order_valid_) return in_order_[index];
    if (cursor_ != nullptr) {
      if (index == cursor_index_) return cursor_;
      if (index == cursor_index_ + 1) return Remember(Next(cursor_), index);
      if (index + 1 == cursor_index_) return Remember(Previous(cursor_), index);
    }
    Node* node = root_;
    std::size_t skip = index;
    for (;;) {
      const std::size_t left = Size_Of(node->left_);
      if (skip < left) {
        node = node->left_;
      } else if (skip == left) {
        return Remember(node, index);
      } else {
        skip -= left + 1;
        node = node->right_;
      }
    }
  }

  // The 0-based position of a node of this list.
  std::size_t Index_Of(const Node* node) const noexcept {
    std::size_t index = Size_Of(node->left_);
    for (const Node* n = node; n->parent_ != nullptr; n = n->parent_)
      if (n == n->parent_->right_) index += Size_Of(n->parent_->left_) + 1;
    return index;
  }

  // Links `node` in so that it ends at 0-based `index` (index <= Size()). Cannot fail.
  Node* Insert(std::size_t index, std::unique_ptr<Node> owned) noexcept {
    assert(index <= Size());
    Node* node = owned.release();
    node->priority_ = Next_Priority();
    cursor_ = nullptr;
    if (index == Size()) {
      Keep_Order([&] { in_order_.push_back(node); });
      root_ = Merge(root_, node);
    } else {
      Drop_Order();
      Node *front = nullptr, *back = nullptr;
      Split(root_, index, front, back);
      root_ = Merge(Merge(front, node), back);
    }
    root_->parent_ = nullptr;
    return node;
  }

  // Unlinks a node of this list and hands it back; the caller destroys it once it no
  // longer needs the list consistent around it.
  std::unique_ptr<Node> Erase(Node* node) noexcept {
    cursor_ = nullptr;
    if (in_order_valid_ && !in_order_.empty() && in_order_.back() == node)
      in_order_.pop_back();
    else
      Drop_Order();
    Node* parent = node->parent_;
    Node* replacement = Merge(node->left_, node->right_);
    if (replacement != nullptr) replacement->parent_ = parent;
    if (parent == nullptr)
      root_ = replacement;
    else if (parent->left_ == node)
      parent->left_ = replacement;
    else
      parent->right_ = replacement;
    for (Node* n = parent; n != nullptr; n = n->parent_) --n->size_;
    node->parent_ = node->left_ = node->right_ = nullptr;
    node->size_ = 1;
    return std::unique_ptr<Node>(node);
  }

  // Removes every node. The list is empty before the first payload is destroyed.
  void Clear() noexcept {
    Node* node = root_;
    root_ = nullptr;
    cursor_ = nullptr;
    in_order_.clear();
    in_order_valid_ = true;
    while (node != nullptr) {  // post-order, without recursion
      if (node->left_ != nullptr) {
        node = node->left_;
      } else if (node->right_ != nullptr) {
        node = node->right_;
      } else {
        Node* parent = node->parent_;
        if (parent != nullptr) (parent->left_ == node ? parent->left_ : parent->right_) = nullptr;
        delete node;
        node = parent;
      }
    }
  }

  // Calls visit(payload) for every node, first to last; visit must not change the list.
  template <typename Visit>
  void For_Each(Visit&& visit) const {
    if (!in_order_valid_) Rebuild_Order();
    if (in_order_valid_) {
      for (const Node* node : in_order_) visit(node->payload);
    } else {
      for (const Node* node = First(); node != nullptr; node = Next(node)) visit(node->payload);
    }
  }

 private:
  static std::size_t Size_Of(const Node* node) noexcept { return node ? node->size_ : 0; }

  // Recomputes a node's count and claims its children.
  static void Pull(Node* node) noexcept {
    node->size_ = 1 + Size_Of(node->left_) + Size_Of(node->right_);
    if (node->left_ != nullptr) node->left_->parent_ = node;
    if (node->right_ != nullptr) node->right_->parent_ = node;
  }

  // Joins two treaps, every node of `front` before every node of `back`.
  static Node* Merge(Node* front, Node* back) noexcept {
    if (front == nullptr) return back;
    if (back == nullptr) return front;
    if (front->priority_ > back->priority_) {
      front->right_ = Merge(front->right_, back);
      Pull(front);
      return front;
    }
    back->left_ = Merge(front, back->left_);
    Pull(back);
    return back;
  }

  // Cuts a treap into its first `count` nodes and the rest.
  static void Split(Node* node, std::size_t count, Node*& front, Node*& back) noexcept {
    if (node == nullptr) {
      front = back = nullptr;
      return;
    }
    const std::size_t left = Size_Of(node->left_);
    if (left < count) {
      Split(node->right_, count - left - 1, node->right_, back);
      front = node;
    } else {
      Split(node->left_, count, front, node->left_);
      back = node;
    }
    Pull(node);
  }

  static const Node* First_Of(const Node* node) noexcept {
    while (node != nullptr && node->left_ != nullptr) node = node->left_;
    return node;
  }
  Node* First() const noexcept { return const_cast<Node*>(First_Of(root_)); }

  static Node* Next(const Node* node) noexcept {
    if (node->right_ != nullptr) return const_cast<Node*>(First_Of(node->right_));
    while (node->parent_ != nullptr && node == node->parent_->right_) node = node->parent_;
    return node->parent_;
  }
  static Node* Previous(const Node* node) noexcept {
    if (node->left_ != nullptr) {
      node = node->left_;
      while (node->right_ != nullptr) node = node->right_;
      return const_cast<Node*>(node);
    }
    while (node->parent_ != nullptr && node == node->parent_->left_) node = node->parent_;
    return node->parent_;
  }

  // Runs a change of a valid order table; when it cannot get the memory the table goes.
  template <typename Change>
  void Keep_Order(Change&& change) const noexcept {
    if (!in_order_valid_) return;
    try {
      change();
    } catch (...) {
      Drop_Order();
    }
  }
  void Drop_Order() const noexcept {
    in_order_valid_ = false;
    in_order_.clear();
  }
  void Rebuild_Order() const noexcept {
    try {
      in_order_.reserve(Size());
    } catch (...) {
      return;  // stays without a table
    }
    for (Node* node = First(); node != nullptr; node = Next(node)) in_order_.push_back(node);
    in_order_valid_ = true;
  }

  Node* Remember(Node* node, std::size_t index) const noexcept {
    cursor_ = node;
    cursor_index_ = index;
    return node;
  }

  // xorshift64*: cheap, and independent of what the list holds.
  std::uint64_t Next_Priority() noexcept {
    seed_ ^= seed_ >> 12;
    seed_ ^= seed_ << 25;
    seed_ ^= seed_ >> 27;
    return seed_ * 0x2545F4914F6CDD1DULL;
  }

  Node* root_ = nullptr;
  mutable std::vector<Node*> in_order_;  // every node, in order, when in_order_valid_
  mutable bool in_order_valid_ = true;
  mutable Node* cursor_ = nullptr;  // the node At last returned, or nullptr
  mutable std::size_t cursor_index_ = 0;
  std::uint64_t seed_ = 0x9E3779B97F4A7C15ULL;
};

}  // namespace morvek::detail
