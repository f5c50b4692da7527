#pragma once
// The whole host interface of the Morvek library.

#include "morvek/collection.hpp"
#include "morvek/error.hpp"
#include "morvek/object.hpp"
#include "morvek/regional_settings.hpp"
#include "morvek/variant.hpp"
