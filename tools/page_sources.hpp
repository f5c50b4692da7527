#pragma once
// Where `view` and `serve` take a page's data from: the selected events of a database,
// or the fixes of an NMEA log; and the options both commands share (--regions FILE and
// --tiles FILE).

#include <string>
#include <vector>

#include "command_line.hpp"
#include "page_data.hpp"

namespace morvek::tool {

const std::vector<Accepted_Option>& Page_Options();

// The locked fixes of the log at `path` under rule set `rules`, as the track of one
// observer named after the file. A log in which nothing decodes is a Failure.
Page_Data Page_From_Log(const std::string& path, int rules);

// Adds the outlines of --regions and the tiles of --tiles (around the page's fixes).
// Failure naming the file when one cannot be read.
void Add_Page_Options(Page_Data& page, const Command_Line& line);

}  // namespace morvek::tool
