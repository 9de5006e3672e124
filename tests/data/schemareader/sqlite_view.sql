SELECT k.id, k.varchar_col AS label, -- the declared text
       length(k.text_col) AS len
FROM kinds k
-- every row
;
