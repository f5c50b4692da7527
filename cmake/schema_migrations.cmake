# The schema compiled into the library: the base schema of each engine (version 1) and
# its numbered migrations, written to generated/schema_sql.hpp.
#
# schema/migrations/<engine>/NNN-words.sql brings a database from version NNN - 1 to NNN
# (002 is the first). Each engine folder holds the same versions, 2, 3, ... without a gap,
# so that every engine's current version is the same and no database can be marked with
# a version whose earlier steps it never took. A new database gets the base schema and
# every migration, in order.

set(MORVEK_MIGRATION_ENGINES sqlite postgresql)

# Reads the migrations of `engine`: `out_entries` the C++ initializers, `out_versions` the
# list of versions, `out_count` their number.
function(morvek_read_migrations engine out_entries out_versions out_count)
  set(folder ${CMAKE_CURRENT_SOURCE_DIR}/schema/migrations/${engine})
  file(GLOB files CONFIGURE_DEPENDS ${folder}/*.sql)
  list(SORT files)
  set(entries "")
  set(versions "")
  set(expected 2)
  foreach(file ${files})
    get_filename_component(name ${file} NAME)
    if(NOT name MATCHES "^([0-9][0-9][0-9])-[A-Za-z0-9_.-]+\\.sql$")
      message(FATAL_ERROR "schema/migrations/${engine}/${name}: a migration is named "
        "NNN-words.sql, NNN being the version it brings a database to (002 the first)")
    endif()
    math(EXPR version "${CMAKE_MATCH_1}")
    if(NOT version EQUAL expected)
      message(FATAL_ERROR "schema/migrations/${engine}/${name}: version ${version} where "
        "version ${expected} is next (versions follow each other from 002, one file each)")
    endif()
    file(READ ${file} sql)
    if(sql MATCHES "\\)MORVEKSQL\"")
      message(FATAL_ERROR "schema/migrations/${engine}/${name} holds )MORVEKSQL\"")
    endif()
    string(APPEND entries "    {${version}, \"${name}\", R\"MORVEKSQL(${sql})MORVEKSQL\"},\n")
    list(APPEND versions ${version})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    math(EXPR expected "${expected} + 1")
  endforeach()
  list(LENGTH versions count)
  set(${out_entries} "${entries}" PARENT_SCOPE)
  set(${out_versions} "${versions}" PARENT_SCOPE)
  set(${out_count} ${count} PARENT_SCOPE)
endfunction()

function(morvek_generate_schema_header)
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/schema/morvek.sql MORVEK_SCHEMA_SQL)
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/schema/morvek-postgresql.sql MORVEK_POSTGRES_SCHEMA_SQL)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/schema/morvek.sql
    ${CMAKE_CURRENT_SOURCE_DIR}/schema/morvek-postgresql.sql)
  morvek_read_migrations(sqlite MORVEK_SQLITE_MIGRATIONS sqlite_versions
    MORVEK_SQLITE_MIGRATION_COUNT)
  morvek_read_migrations(postgresql MORVEK_POSTGRES_MIGRATIONS postgres_versions
    MORVEK_POSTGRES_MIGRATION_COUNT)
  if(NOT "${sqlite_versions}" STREQUAL "${postgres_versions}")
    message(FATAL_ERROR "schema/migrations/sqlite holds versions (${sqlite_versions}) and "
      "schema/migrations/postgresql (${postgres_versions}): each version needs one file "
      "in each folder")
  endif()
  math(EXPR MORVEK_SCHEMA_VERSION "1 + ${MORVEK_SQLITE_MIGRATION_COUNT}")
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/schema_sql.hpp.in
    ${CMAKE_CURRENT_BINARY_DIR}/generated/schema_sql.hpp @ONLY)
endfunction()
