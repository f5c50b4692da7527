/*
 * Holds two text constants and no logic; being inline, each is a single object however many
 * sources include it.
 */
#pragma once
// What `morvek units` says of itself: the same words from the command (in morvek-serve)
// and from its launcher (in morvek).

namespace morvek::tool {

inline constexpr const char* Units_Summary =
    "units add|list|remove: the field units that send positions to serve --ingest";

// Keep this in step with units_command.cpp: the sub-commands are those Run_Units looks up, and the
// options those that Add, List and Remove give to Command_Line. The "within a second" below
// depends on the period with which the server's Unit_Registry is built, so a longer period makes
// it untrue.
inline constexpr const char* Units_Help =
    "usage: morvek units add NAME --db DB [--id-is-token]\n"
    "       morvek units list --db DB\n"
    "       morvek units remove NAME --db DB\n"
    "\n"
    "add makes NAME a field unit of DB and prints its new secret token alone on standard\n"
    "output. The token is shown this once: the database keeps only its SHA-256 digest. The\n"
    "unit's positions (morvek serve --ingest) are saved as events of the observer NAME.\n"
    "A phone app sends the token as the token parameter of its URL or as an\n"
    "\"Authorization: Bearer TOKEN\" header (OwnTracks: as the password).\n"
    "\n"
    "  --id-is-token  for an app that can send only an identifier (OsmAnd's id, Traccar\n"
    "                 Client's device identifier): the printed token is then the unit's\n"
    "                 identifier, and a request that gives it as its id is the unit's.\n"
    "\n"
    "list shows the units (never their tokens); remove takes a unit away: its token is\n"
    "refused from then on (by a running serve within a second), and its events stay.\n"
    "A database made before field units were kept needs `morvek db upgrade DB` first.\n";

}  // namespace morvek::tool
