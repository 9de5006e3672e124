SELECT o.id, c.name AS customer, -- who ordered
       o.total * 2 AS doubled
FROM orders o
JOIN customers c ON c.id = o.customer_id
-- newest first
ORDER BY o.id DESC;
