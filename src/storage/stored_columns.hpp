#pragma once
// The columns of a stored class, declared once: each column's name, the kind of value it
// holds, how the field is read for a save, stored from a row (without the setter, as a
// load does) and set from a text (through the setter, as the XML readers do). Loading by
// identifier, from a query or a recordset, saving (insert and update), the joined set
// loads and the XML readers all read this one map.
//
// A class declares its map by defining Columns_Of<Class>::Map() in its storage file; the
// class names Columns_Of<Class> as a friend, so the map reaches its fields.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "morvek/object.hpp"
#include "morvek/recordset.hpp"
#include "morvek/variant.hpp"

namespace morvek {
class Xml_Document;
}

namespace morvek::detail {

// The type of a field, which decides how a column's value (or an XML text) converts.
enum class Field_Kind {
  Long,     // 32-bit integer: To_Long
  Integer,  // 16-bit integer: To_Integer
  Single,   // 32-bit float: To_Single
  Date,     // day serial: To_Date
  Boolean,  // To_Boolean
  Text,     // To_String
  Any,      // as it comes: the column's own functions convert it
};

// `value` converted to a field of `kind`, with the conversions' errors (94 for Null, 13
// for text that is no number, 6 out of range).
Variant As_Field(Field_Kind kind, Variant value);

template <class T>
struct Stored_Column {
  const char* name;  // the column, as loads read it and saves write it (any letter case)
  Field_Kind kind;
  Variant (*get)(const T&);                    // the field's value, as a save writes it
  void (*load)(T&, const Variant&) = nullptr;  // stores a converted value, setter not run;
                                               // nullptr: the class loads it itself
  // How a save through a recordset names the column and in which place it assigns it
  // (the place decides which missing column an error names first).
  const char* write_as = nullptr;  // nullptr: `name`
  int write_at = 0;
  // The XML child element the class's XML reader takes this field from, in `xml_at`
  // order, through `put` (the setter, given the converted value); nullptr: not read.
  const char* xml = nullptr;
  int xml_at = 0;
  void (*put)(T&, const Variant&) = nullptr;
  // A column that may hold NULL: `load` is then given Null as it is (a field that says
  // "not known"), where other columns raise 94. `get` may return Null to write one.
  bool nullable = false;
  // A column that a table of an older schema lacks. The optional columns come and go
  // together: a row without the first of them leaves them all as they were, and a save
  // into a table without them writes the others, unless one of them holds a value to
  // keep (not Null): then the map's `missing` says why it cannot be saved.
  bool optional = false;
};

// A stored class's table and the statements over its rows, made from its map. Parameters
// are numbered in the order of Written(); the identifier is always a bound parameter.
struct Stored_Table {
  std::string table;
  std::string key;
  std::vector<std::string> written;  // the columns a save writes, in write order
  std::vector<bool> optional;        // for each written column: one an older schema lacks
  void (*missing)(std::string_view column) = nullptr;  // raises: a value it cannot keep
  std::string select_by_id;                            // SELECT * FROM <table> WHERE <key> = ?1
  std::string select_for_write;                        // select * from <table> WHERE <key> = ?1
  std::string insert_returning;  // INSERT INTO <table> (<written>) VALUES (...) RETURNING <key>
  std::string insert_plain;      // the same without RETURNING
  std::string update_by_id;      // UPDATE <table> SET <written> = ... WHERE <key> = ?n+1
  std::string delete_by_id;      // DELETE FROM <table> WHERE <key> = ?1
  // The same INSERT and UPDATE without the optional columns, for a table of an older
  // schema, parameters numbered in order over the others. They return the whole row, so
  // that the server says so when the table gains columns under a kept one.
  std::string insert_core, update_core;
  bool Has_Optional() const noexcept { return !insert_core.empty(); }

  Stored_Table(std::string table_name, std::string key_name, std::vector<std::string> columns,
               std::vector<bool> optional_columns, void (*missing_value)(std::string_view column));
};

template <class T>
class Column_Map {
 public:
  // `columns` in load order; the rows are found by `key` (the identifier column, which
  // a class that keeps its identifier maps without a `get`: saves never write it).
  // Columns with a `get` are the ones saves write.
  Column_Map(const char* table, const char* key, std::vector<Stored_Column<T>> columns,
             void (*missing)(std::string_view column) = nullptr)
      : columns_(std::move(columns)) {
    for (const Stored_Column<T>& c : columns_) {
      if (c.get != nullptr) writes_.push_back(&c);
      if (c.xml != nullptr) xml_.push_back(&c);
      if (c.optional && first_optional_ == nullptr) first_optional_ = c.name;
    }
    Sort_By(writes_, [](const Stored_Column<T>* c) { return c->write_at; });
    Sort_By(xml_, [](const Stored_Column<T>* c) { return c->xml_at; });
    std::vector<std::string> names;
    std::vector<bool> optional;
    for (const Stored_Column<T>* c : writes_) {
      names.emplace_back(c->name);
      optional.push_back(c->optional);
    }
    table_ =
        std::make_unique<Stored_Table>(table, key, std::move(names), std::move(optional), missing);
  }
  Column_Map(const Column_Map&) = delete;
  Column_Map& operator=(const Column_Map&) = delete;

  const Stored_Table& Table() const noexcept { return *table_; }
  const std::vector<Stored_Column<T>>& Columns() const noexcept { return columns_; }

  // The current row of `recordset` (any recordset object, or a row of the library's own
  // reads) into `object`, column by column in load order: a column that fails to convert
  // leaves the earlier ones stored and the later ones as they were.
  void Load(T& object, const Object_Ref& recordset) const;

  // The values a save writes, in write order.
  void Values(const T& object, std::vector<Variant>& out) const {
    out.clear();
    out.reserve(writes_.size());
    for (const Stored_Column<T>* c : writes_) out.push_back(c->get(object));
  }
  // The same values assigned to the current row of a recordset, each by its write name.
  void Assign(const T& object, Recordset& recordset) const;

  // The XML reader's fields: for each XML column in order, the first node matching
  // "//<element>/<child>" anywhere in `document`, converted and given to its setter;
  // a child that is not there leaves its field as it was.
  void Read_XML(T& object, const Xml_Document& document, const std::string& element) const;

 private:
  template <class List, class Key>
  static void Sort_By(List& list, Key key) {
    for (std::size_t i = 1; i < list.size(); ++i)
      for (std::size_t j = i; j > 0 && key(list[j]) < key(list[j - 1]); --j)
        std::swap(list[j], list[j - 1]);
  }
  std::vector<Stored_Column<T>> columns_;
  const char* first_optional_ = nullptr;
  std::unique_ptr<Stored_Table> table_;
  std::vector<const Stored_Column<T>*> writes_;
  std::vector<const Stored_Column<T>*> xml_;
};

struct Row_Save;

// The map of stored class T, defined in T's storage file, and (for a class that is
// saved) its row in a save (stored_record.hpp).
template <class T>
struct Columns_Of {
  static const Column_Map<T>& Map();
  static Row_Save Row_Of(T& object);
};

// Late-bound field access (record_access.hpp), declared here for the template.
Variant Field_Value(const Object_Ref& recordset, std::string_view column);
bool Has_Field(const Object_Ref& recordset, std::string_view column);
bool Has_Column(const Recordset& recordset, std::string_view column);
// The text of the first node matching "//<element>/<child>" in `document`, if any.
std::optional<std::string> Xml_Child_Text(const Xml_Document& document, const std::string& element,
                                          const char* child);

template <class T>
void Column_Map<T>::Load(T& object, const Object_Ref& recordset) const {
  int optional = -1;  // whether the row has the optional columns, once asked
  for (const Stored_Column<T>& c : columns_) {
    if (c.load == nullptr) continue;
    if (c.optional) {
      if (optional < 0) optional = Has_Field(recordset, first_optional_) ? 1 : 0;
      if (optional == 0) continue;
    }
    Variant value = Field_Value(recordset, c.name);
    if (c.nullable && value.Is_Null()) {
      c.load(object, value);
    } else {
      c.load(object, As_Field(c.kind, std::move(value)));
    }
  }
}

template <class T>
void Column_Map<T>::Assign(const T& object, Recordset& recordset) const {
  const bool optional = first_optional_ != nullptr && Has_Column(recordset, first_optional_);
  for (const Stored_Column<T>* c : writes_) {
    if (c->optional && !optional) {
      if (!c->get(object).Is_Null() && table_->missing != nullptr) table_->missing(c->name);
      continue;
    }
    recordset.Set_Field_Value(c->write_as != nullptr ? c->write_as : c->name, c->get(object));
  }
}

template <class T>
void Column_Map<T>::Read_XML(T& object, const Xml_Document& document,
                             const std::string& element) const {
  for (const Stored_Column<T>* c : xml_)
    if (auto text = Xml_Child_Text(document, element, c->xml))
      c->put(object, As_Field(c->kind, Variant(std::move(*text))));
}

}  // namespace morvek::detail
