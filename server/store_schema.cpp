/*
 * Fills the braced names in the schema's SQL with one database's types and values; Migration does
 * so for the numbered entry.
 */
#include "store_schema.h"

#include <fmt/format.h>

namespace cloud::schema {

std::string ForDatabase(Database database, std::string_view text) {
    const bool sqlite = database == Database::kSqlite;
    return fmt::format(fmt::runtime(text), fmt::arg("int", sqlite ? "INTEGER" : "BIGINT"),
                       fmt::arg("flag", sqlite ? "INTEGER" : "BOOLEAN"), fmt::arg("false", sqlite ? "0" : "FALSE"),
                       fmt::arg("stamp", sqlite ? "INTEGER NOT NULL" : "TIMESTAMPTZ NOT NULL DEFAULT now()"),
                       fmt::arg("now", sqlite ? "strftime('%s','now')" : "now()"));
}

std::string Migration(Database database, int version) {
    // Version 1 is entry 0; at() throws for a version outside the list.
    return ForDatabase(database, kMigrations.at(static_cast<std::size_t>(version - 1)));
}

}  // namespace cloud::schema
