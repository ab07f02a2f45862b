#pragma once

#include <QString>
#include <array>
#include <functional>
#include <optional>

class DbConnection;
class WorkProgress;

// The readings of a data file, fetched through one forward cursor and handed on one at a time, so
// that work over millions of them holds only the reading at hand.
namespace ReadingScan {

constexpr int kLamps = 5;
// A reading's five lamp values; empty where the value is NULL.
using LampValues = std::array<std::optional<double>, kLamps>;

enum class Order {
    ByTime,  // the engine sorts once (the table has no index and keeps no order of its own)
    AsStored // no sort: for work that does not depend on the order
};

// Time, then the five values, of every reading with a time: readings without one have no place in
// a time line.
QString readingsSql(Order order);

// Calls visit(time, values) for every reading with a time. With `progress`, the scan is a pass of
// its own there and ends by WorkCancelled when the operator cancels.
void forEach(DbConnection& connection, Order order,
             const std::function<void(double time, const LampValues& values)>& visit,
             WorkProgress* progress = nullptr);

} // namespace ReadingScan
