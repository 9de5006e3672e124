-- The sample shop that `tavrin-sample <folder>` turns into sample.db and the sample project
-- sample.lum: customers, products, their orders and order lines, and a view of the order totals.
-- SQLite syntax; run as one script.

PRAGMA foreign_keys = ON;

CREATE TABLE customers (
    customer_id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(80) NOT NULL,
    email VARCHAR(120) UNIQUE,
    city VARCHAR(60),
    vip BOOLEAN NOT NULL DEFAULT 0,
    notes TEXT,
    created DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE products (
    product_id INTEGER PRIMARY KEY AUTOINCREMENT,
    code VARCHAR(20) NOT NULL UNIQUE,
    name VARCHAR(100) NOT NULL,
    category VARCHAR(40),
    price DECIMAL(10, 2) NOT NULL DEFAULT 0,
    in_stock INTEGER NOT NULL DEFAULT 0,
    picture BLOB
);

CREATE TABLE orders (
    order_id INTEGER PRIMARY KEY AUTOINCREMENT,
    customer_id INTEGER NOT NULL REFERENCES customers (customer_id),
    order_date DATE NOT NULL,
    status VARCHAR(20) NOT NULL DEFAULT 'new',
    shipped_date DATE
);

CREATE TABLE order_lines (
    order_id INTEGER NOT NULL REFERENCES orders (order_id) ON DELETE CASCADE,
    line_no INTEGER NOT NULL,
    product_id INTEGER NOT NULL REFERENCES products (product_id),
    quantity INTEGER NOT NULL DEFAULT 1,
    unit_price DECIMAL(10, 2) NOT NULL,
    PRIMARY KEY (order_id, line_no)
);

CREATE VIEW order_totals AS
SELECT o.order_id, o.order_date, c.name AS customer, o.status,
       SUM(l.quantity * l.unit_price) AS total
FROM orders o
JOIN customers c ON c.customer_id = o.customer_id
JOIN order_lines l ON l.order_id = o.order_id
GROUP BY o.order_id, o.order_date, c.name, o.status;

INSERT INTO customers (name, email, city, vip, notes) VALUES
    ('Ada Fernsby', 'ada@example.com', 'Lisbon', 1, 'Prefers delivery in the morning.'),
    ('Bruno Kessel', 'bruno@example.com', 'Graz', 0, NULL),
    ('Chiara Olmo', 'chiara@example.com', 'Turin', 0, 'Invoice to the company address.'),
    ('Dmitri Varga', 'dmitri@example.com', 'Szeged', 1, NULL),
    ('Elin Soderholm', 'elin@example.com', 'Uppsala', 0, NULL);

INSERT INTO products (code, name, category, price, in_stock) VALUES
    ('TEA-01', 'Green tea, 100 g', 'Tea', 6.50, 120),
    ('TEA-02', 'Black tea, 250 g', 'Tea', 9.90, 80),
    ('CUP-01', 'Stoneware cup', 'Tableware', 12.00, 45),
    ('POT-01', 'Cast iron teapot', 'Tableware', 48.00, 12),
    ('HON-01', 'Heather honey, 500 g', 'Pantry', 11.20, 30),
    ('BIS-01', 'Oat biscuits', 'Pantry', 3.80, 200);

INSERT INTO orders (customer_id, order_date, status, shipped_date) VALUES
    (1, '2024-03-02', 'shipped', '2024-03-04'),
    (2, '2024-03-05', 'shipped', '2024-03-07'),
    (1, '2024-04-11', 'paid', NULL),
    (4, '2024-04-18', 'new', NULL),
    (3, '2024-05-01', 'cancelled', NULL);

INSERT INTO order_lines (order_id, line_no, product_id, quantity, unit_price) VALUES
    (1, 1, 1, 2, 6.50),
    (1, 2, 3, 2, 12.00),
    (2, 1, 4, 1, 48.00),
    (2, 2, 2, 1, 9.90),
    (3, 1, 5, 3, 11.20),
    (3, 2, 6, 4, 3.80),
    (4, 1, 1, 1, 6.50),
    (5, 1, 2, 2, 9.90);
