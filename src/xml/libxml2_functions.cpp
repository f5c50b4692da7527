#include "xml/libxml2_functions.hpp"

#include <dlfcn.h>

#include <string>

#include "morvek/error.hpp"

namespace morvek::detail {
namespace {

constexpr const char* kLibrary = "libxml2.so.2";

struct Loaded {
  Libxml2_Functions functions{};
  std::string failure;  // why it could not be loaded; empty once loaded
};

template <class Function>
bool Load(void* library, const char* name, Function& function, std::string& failure) {
  void* symbol = ::dlsym(library, name);
  if (symbol == nullptr) {
    failure = std::string("The XML library ") + kLibrary + " has no " + name;
    return false;
  }
  function = reinterpret_cast<Function>(symbol);
  return true;
}

Loaded Load_Libxml2() {
  Loaded loaded;
  // Never closed: documents may live until the process ends.
  void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = ::dlerror();
    loaded.failure = std::string("The XML library ") + kLibrary + " cannot be loaded (" +
                     (why != nullptr ? why : "unknown reason") + "); install Debian's libxml2";
    return loaded;
  }
  Libxml2_Functions& f = loaded.functions;
  std::string& why = loaded.failure;
  const bool all =
      Load(library, "xmlCtxtReadMemory", f.xmlCtxtReadMemory, why) &&
      Load(library, "xmlDictSize", f.xmlDictSize, why) &&
      Load(library, "xmlDocGetRootElement", f.xmlDocGetRootElement, why) &&
      Load(library, "xmlFreeDoc", f.xmlFreeDoc, why) &&
      Load(library, "xmlFreeParserCtxt", f.xmlFreeParserCtxt, why) &&
      Load(library, "xmlInitParser", f.xmlInitParser, why) &&
      Load(library, "xmlNewParserCtxt", f.xmlNewParserCtxt, why) &&
      Load(library, "xmlSAX2AttributeDecl", f.xmlSAX2AttributeDecl, why) &&
      Load(library, "xmlSAX2ElementDecl", f.xmlSAX2ElementDecl, why) &&
      Load(library, "xmlSAX2EntityDecl", f.xmlSAX2EntityDecl, why) &&
      Load(library, "xmlSAX2GetEntity", f.xmlSAX2GetEntity, why) &&
      Load(library, "xmlSAX2GetParameterEntity", f.xmlSAX2GetParameterEntity, why) &&
      Load(library, "xmlSAX2ProcessingInstruction", f.xmlSAX2ProcessingInstruction, why) &&
      Load(library, "xmlSAX2StartElementNs", f.xmlSAX2StartElementNs, why) &&
      Load(library, "xmlStopParser", f.xmlStopParser, why) &&
      Load(library, "xmlStrlen", f.xmlStrlen, why) &&
      Load(library, "xmlXPathCmpNodes", f.xmlXPathCmpNodes, why) &&
      Load(library, "xmlXPathEvalExpression", f.xmlXPathEvalExpression, why) &&
      Load(library, "xmlXPathFreeContext", f.xmlXPathFreeContext, why) &&
      Load(library, "xmlXPathFreeObject", f.xmlXPathFreeObject, why) &&
      Load(library, "xmlXPathNewContext", f.xmlXPathNewContext, why) &&
      Load(library, "xmlXPathOrderDocElems", f.xmlXPathOrderDocElems, why);
  if (all) f.xmlInitParser();
  return loaded;
}

}  // namespace

const Libxml2_Functions& Libxml2() {
  // A static's initialisation runs once, whichever thread comes first.
  static const Loaded loaded = Load_Libxml2();
  if (!loaded.failure.empty())
    throw Error(error_number::Cannot_Create_Object, "Morvek.XML_Document", loaded.failure);
  return loaded.functions;
}

}  // namespace morvek::detail
