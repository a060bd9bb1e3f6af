-- The @-friend database shipped in the bundle as "zoraz_friends.sqlite3".
-- The app copies it into Documents once and fills friend_tbl from the networks' friend
-- lists, so it ships with no friends. The app's statements never write FirstSortSection
-- or FirstSort: the trigger below derives them from the name of every inserted row.

CREATE TABLE friend_tbl (
    partner_name     TEXT DEFAULT '',
    uid              TEXT DEFAULT '',
    name             TEXT DEFAULT '',
    img_url          TEXT DEFAULT '',
    img_url_md5      TEXT DEFAULT '',
    has_img          INTEGER DEFAULT 0,
    img_uri          TEXT DEFAULT '',
    beSelected       VARCHAR DEFAULT '',
    FirstSortSection TEXT NOT NULL DEFAULT '#',
    FirstSort        TEXT NOT NULL DEFAULT '',
    UNIQUE (partner_name, uid)
);

-- One row: the lower-case pinyin initial of U+4E00 + i at position i + 1, as the city
-- search's table has it.
CREATE TABLE friend_sort_initials (
    letters TEXT NOT NULL
);
INSERT INTO friend_sort_initials (letters) VALUES (resource_text('hanzi_initials'));

-- The index title is the upper-cased first Latin letter of the name or the pinyin initial
-- of its first Chinese character, else "#"; the sort text is that title and the name.
CREATE TRIGGER friend_tbl_sort_keys AFTER INSERT ON friend_tbl
BEGIN
    UPDATE friend_tbl
    SET FirstSortSection = COALESCE(NULLIF((
            SELECT CASE
                WHEN unicode(NEW.name) BETWEEN 65 AND 90 THEN char(unicode(NEW.name))
                WHEN unicode(NEW.name) BETWEEN 97 AND 122 THEN char(unicode(NEW.name) - 32)
                WHEN unicode(NEW.name) BETWEEN 19968 AND 40869
                    THEN upper(substr(letters, unicode(NEW.name) - 19967, 1))
            END
            FROM friend_sort_initials), ''), '#')
    WHERE rowid = NEW.rowid;
    UPDATE friend_tbl
    SET FirstSort = FirstSortSection || COALESCE(NEW.name, '')
    WHERE rowid = NEW.rowid;
END;
