UPDATE pairs SET note = 'changed' -- every row with a positive key
WHERE a > 0
RETURNING a, note, length(note) AS note_length;
