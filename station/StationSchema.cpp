/*
 * Lays out the columns and indexes of the table whose column names StationStore spells out again
 * in its SQL, so both must change together.
 */
#include "station/StationSchema.h"

namespace StationSchema {

const QList<TableSchema::Table> &tables()
{
    using namespace TableSchema;
    // Static, so the returned reference stays valid after the call.
    static const QList<Table> all{
        {QStringLiteral("Schütze"),
         {column("ID", Type::Word), text("Name", 50), column("Gruppe", Type::Word)},
         {index("ByID", {ascending("ID")}), index("ByName", {ascending("Name")}),
          index("ByGruppe", {ascending("Gruppe")})}}};
    return all;
}

} // namespace StationSchema
