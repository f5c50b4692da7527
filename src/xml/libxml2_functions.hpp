#pragma once
// libxml2, loaded the first time a document is parsed rather than linked: writing XML is
// plain text, so a host (or a command) that never reads a document does not load libxml2
// and what it brings (ICU, zlib, liblzma), about a megabyte of a small program's memory.
// Thread-safe; the library stays loaded for the life of the process.

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xpath.h>

namespace morvek::detail {

// The libxml2 functions the XML documents call, by their own names.
struct Libxml2_Functions {
  decltype(&::xmlCtxtReadMemory) xmlCtxtReadMemory;
  decltype(&::xmlDictSize) xmlDictSize;
  decltype(&::xmlDocGetRootElement) xmlDocGetRootElement;
  decltype(&::xmlFreeDoc) xmlFreeDoc;
  decltype(&::xmlFreeParserCtxt) xmlFreeParserCtxt;
  decltype(&::xmlInitParser) xmlInitParser;
  decltype(&::xmlNewParserCtxt) xmlNewParserCtxt;
  decltype(&::xmlSAX2AttributeDecl) xmlSAX2AttributeDecl;
  decltype(&::xmlSAX2ElementDecl) xmlSAX2ElementDecl;
  decltype(&::xmlSAX2EntityDecl) xmlSAX2EntityDecl;
  decltype(&::xmlSAX2GetEntity) xmlSAX2GetEntity;
  decltype(&::xmlSAX2GetParameterEntity) xmlSAX2GetParameterEntity;
  decltype(&::xmlSAX2ProcessingInstruction) xmlSAX2ProcessingInstruction;
  decltype(&::xmlSAX2StartElementNs) xmlSAX2StartElementNs;
  decltype(&::xmlStopParser) xmlStopParser;
  decltype(&::xmlStrlen) xmlStrlen;
  decltype(&::xmlXPathCmpNodes) xmlXPathCmpNodes;
  decltype(&::xmlXPathEvalExpression) xmlXPathEvalExpression;
  decltype(&::xmlXPathFreeContext) xmlXPathFreeContext;
  decltype(&::xmlXPathFreeObject) xmlXPathFreeObject;
  decltype(&::xmlXPathNewContext) xmlXPathNewContext;
  decltype(&::xmlXPathOrderDocElems) xmlXPathOrderDocElems;
};

// libxml2 (libxml2.so.2), loaded and initialised on first use. Raises 429 ("Can't create
// object") naming the library and the loader's reason when it cannot be loaded, or lacks
// one of the functions.
const Libxml2_Functions& Libxml2();

}  // namespace morvek::detail
