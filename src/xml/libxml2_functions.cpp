/*
 * Binds a table of libxml2 function pointers from the shared library at run time and hands that
 * one table to its callers. The loader ends with either a complete, initialised table or a failure
 * text. The accessor runs the loader inside a static and throws when it finds a failure text, so a
 * caller that gets a table back can call any pointer in it.
 */
#include "xml/libxml2_functions.hpp"

#include <string>

#include "common/run_time_library.hpp"
#include "morvek/error.hpp"

namespace morvek::detail {
namespace {

using Loaded = Loaded_Functions<Libxml2_Functions>;

Loaded Load_Libxml2() {
  Loaded loaded;
  Run_Time_Library library("libxml2.so.2", "The XML library", "libxml2");
  Libxml2_Functions& f = loaded.functions;
  // The && chain stops at the first name that cannot be bound, so the pointers after it are never
  // bound and the table must not be used.
  const bool all = library.Bind("xmlCtxtReadMemory", f.xmlCtxtReadMemory) &&
                   library.Bind("xmlDictSize", f.xmlDictSize) &&
                   library.Bind("xmlDocGetRootElement", f.xmlDocGetRootElement) &&
                   library.Bind("xmlFreeDoc", f.xmlFreeDoc) &&
                   library.Bind("xmlFreeParserCtxt", f.xmlFreeParserCtxt) &&
                   library.Bind("xmlInitParser", f.xmlInitParser) &&
                   library.Bind("xmlNewParserCtxt", f.xmlNewParserCtxt) &&
                   library.Bind("xmlSAX2AttributeDecl", f.xmlSAX2AttributeDecl) &&
                   library.Bind("xmlSAX2ElementDecl", f.xmlSAX2ElementDecl) &&
                   library.Bind("xmlSAX2EntityDecl", f.xmlSAX2EntityDecl) &&
                   library.Bind("xmlSAX2GetEntity", f.xmlSAX2GetEntity) &&
                   library.Bind("xmlSAX2GetParameterEntity", f.xmlSAX2GetParameterEntity) &&
                   library.Bind("xmlSAX2ProcessingInstruction", f.xmlSAX2ProcessingInstruction) &&
                   library.Bind("xmlSAX2StartElementNs", f.xmlSAX2StartElementNs) &&
                   library.Bind("xmlStopParser", f.xmlStopParser) &&
                   library.Bind("xmlStrlen", f.xmlStrlen) &&
                   library.Bind("xmlXPathCmpNodes", f.xmlXPathCmpNodes) &&
                   library.Bind("xmlXPathEvalExpression", f.xmlXPathEvalExpression) &&
                   library.Bind("xmlXPathFreeContext", f.xmlXPathFreeContext) &&
                   library.Bind("xmlXPathFreeObject", f.xmlXPathFreeObject) &&
                   library.Bind("xmlXPathNewContext", f.xmlXPathNewContext) &&
                   library.Bind("xmlXPathOrderDocElems", f.xmlXPathOrderDocElems);
  // xmlInitParser is itself one of the bound pointers, so it can be called only when every Bind
  // succeeded. Calling it here puts it before any parse made through the table.
  if (all) f.xmlInitParser();
  loaded.failure = library.Failure();
  return loaded;
}

}  // namespace

const Libxml2_Functions& Libxml2() {
  // A static's initialisation runs once, whichever thread comes first.
  static const Loaded loaded = Load_Libxml2();
  // A failed load is kept like a successful one: later calls throw the same text again and do not
  // retry the library.
  if (!loaded.failure.empty())
    throw Error(error_number::Cannot_Create_Object, "Morvek.XML_Document", loaded.failure);
  return loaded.functions;
}

}  // namespace morvek::detail
