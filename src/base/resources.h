// The program's settings as X resources: each option of the table has one,
// named after its word (-line-thickness: lineThickness, class
// LineThickness; a flag and its opposite share the flag's), so that
// "XPrismoire*lines: 200" in the resource database sets the default that
// the command line still overrides. Resources only give words; they are
// checked with the command line's (base/settle).
#pragma once

#include <string>

#include "base/settings.h"

// Whether the row has a resource of its own: every row that sets a value,
// a pair of flags through its first row.
bool has_resource(const OptionRow& row);
std::string resource_name(const OptionRow& row);
std::string resource_class(const OptionRow& row);

// The text of a resource, or nullptr when the database has none.
using ResourceLookup = const char* (*)(const char* name, const char* class_name, void* context);

// The toolkit's geometry resource, the shell's own: the same lookup finds
// it, as a resource of the program's.
constexpr const char* geometry_resource = "geometry";

// The resources' words for every row the command line did not give, and
// the geometry resource where the command line gave no geometry.
void merge_resources(GivenOptions& given, ResourceLookup lookup, void* context);
