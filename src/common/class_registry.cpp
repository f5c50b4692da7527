// The class-name registry behind Create_Object. Classes register themselves when the
// library loads; lookups may come from any thread, so the table is guarded.

#include <mutex>
#include <string>
#include <unordered_map>

#include "common/names.hpp"
#include "morvek/error.hpp"
#include "morvek/object.hpp"

namespace morvek {
namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, std::function<Object_Ref()>> factories;
};

Registry& The_Registry() {
  static Registry* registry = new Registry();  // never destroyed: used during unload too
  return *registry;
}

}  // namespace

void Register_Class(std::string_view class_name, std::function<Object_Ref()> factory) {
  Registry& r = The_Registry();
  std::lock_guard lock(r.mutex);
  r.factories[detail::Fold_Case(class_name)] = std::move(factory);
}

Object_Ref Create_Object(std::string_view class_name) {
  std::function<Object_Ref()> factory;
  {
    Registry& r = The_Registry();
    std::lock_guard lock(r.mutex);
    auto it = r.factories.find(detail::Fold_Case(class_name));
    if (it == r.factories.end()) Raise(error_number::Cannot_Create_Object);
    factory = it->second;
  }
  return factory();
}

}  // namespace morvek
