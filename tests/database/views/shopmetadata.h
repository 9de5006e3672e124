#pragma once
// The builder's metadata of a small shop: customers and orders, related by the customer's id, and a
// view whose name needs quoting.

#include "database/views/querymodel.h"

inline tavrin::QueryMetadata shopMetadata()
{
    using namespace tavrin;
    QueryMetadata metadata;
    metadata.database = QStringLiteral("shop");
    MetadataObject customers;
    customers.name = QStringLiteral("customers");
    customers.fields = {{"id", TFieldType::ftInteger, 0, true, "int"},
                        {"name", TFieldType::ftString, 60, false, "varchar"}};
    customers.relations = {{{"id"}, {}, "orders", {"customer_id"}}};
    MetadataObject orders;
    orders.name = QStringLiteral("orders");
    orders.fields = {{"id", TFieldType::ftInteger, 0, true, "int"},
                     {"customer_id", TFieldType::ftInteger, 0, false, "int"},
                     {"total", TFieldType::ftBCD, 0, false, "decimal"}};
    MetadataObject view;
    view.kind = MetadataObject::View;
    view.name = QStringLiteral("\"Big Orders\"");
    metadata.objects = {customers, orders, view};
    return metadata;
}
