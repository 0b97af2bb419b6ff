-- A SQLite database at schema version 1: the text of migration 1 as earlier releases
-- ran it, and one player (a token, a save at version 2, an unclaimed transfer code).
-- Written out by sqlite3 .dump.
PRAGMA foreign_keys=OFF;
BEGIN TRANSACTION;
CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, applied INTEGER NOT NULL);
INSERT INTO schema_migrations VALUES(1,1700000001);
CREATE TABLE players (id TEXT PRIMARY KEY, created INTEGER NOT NULL);
INSERT INTO players VALUES('p-old',1700000000);
CREATE TABLE tokens (hash TEXT PRIMARY KEY, player TEXT NOT NULL REFERENCES players(id),
                     created INTEGER NOT NULL);
INSERT INTO tokens VALUES('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa','p-old',1700000000);
CREATE TABLE saves (player TEXT PRIMARY KEY REFERENCES players(id), version INTEGER NOT NULL,
                    save TEXT NOT NULL, updated INTEGER NOT NULL);
INSERT INTO saves VALUES('p-old',2,'{"CURR_LEVEL":9,"coin":120}',1700000100);
CREATE TABLE transfers (code_hash TEXT PRIMARY KEY, player TEXT NOT NULL REFERENCES players(id),
                        expires INTEGER NOT NULL, spent INTEGER NOT NULL DEFAULT 0);
INSERT INTO transfers VALUES('cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc','p-old',4102444800,0);
CREATE INDEX tokens_player ON tokens(player);
COMMIT;
