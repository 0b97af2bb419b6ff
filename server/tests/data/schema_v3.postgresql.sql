-- A PostgreSQL database at schema version 3: the text of migrations 1 to 3 as earlier releases
-- ran it, and one player (a token, a save at version 2, an unclaimed transfer code, a daily result).
-- Written out by pg_dump --inserts.
CREATE TABLE public.daily_results (
    day text NOT NULL,
    player text NOT NULL,
    seconds bigint NOT NULL,
    boosters bigint NOT NULL,
    created bigint NOT NULL
);

CREATE TABLE public.players (
    id text NOT NULL,
    created bigint NOT NULL
);

CREATE TABLE public.saves (
    player text NOT NULL,
    version bigint NOT NULL,
    save text NOT NULL,
    updated bigint NOT NULL
);

CREATE TABLE public.schema_migrations (
    version integer NOT NULL,
    applied timestamp with time zone DEFAULT now() NOT NULL
);

CREATE TABLE public.tokens (
    hash text NOT NULL,
    player text NOT NULL,
    created bigint NOT NULL
);

CREATE TABLE public.transfers (
    code_hash text NOT NULL,
    player text NOT NULL,
    expires bigint NOT NULL,
    spent boolean DEFAULT false NOT NULL
);

INSERT INTO public.daily_results VALUES ('2026-12-20', 'p-old', 95, 1, 1700000200);

INSERT INTO public.players VALUES ('p-old', 1700000000);

INSERT INTO public.saves VALUES ('p-old', 2, '{"CURR_LEVEL":9,"coin":120}', 1700000100);

INSERT INTO public.schema_migrations VALUES (1, '2023-11-14 22:13:21+00');
INSERT INTO public.schema_migrations VALUES (2, '2023-11-14 22:13:22+00');
INSERT INTO public.schema_migrations VALUES (3, '2023-11-14 22:13:23+00');

INSERT INTO public.tokens VALUES ('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', 'p-old', 1700000000);

INSERT INTO public.transfers VALUES ('cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc', 'p-old', 4102444800, false);

ALTER TABLE ONLY public.daily_results
    ADD CONSTRAINT daily_results_pkey PRIMARY KEY (day, player);

ALTER TABLE ONLY public.players
    ADD CONSTRAINT players_pkey PRIMARY KEY (id);

ALTER TABLE ONLY public.saves
    ADD CONSTRAINT saves_pkey PRIMARY KEY (player);

ALTER TABLE ONLY public.schema_migrations
    ADD CONSTRAINT schema_migrations_pkey PRIMARY KEY (version);

ALTER TABLE ONLY public.tokens
    ADD CONSTRAINT tokens_pkey PRIMARY KEY (hash);

ALTER TABLE ONLY public.transfers
    ADD CONSTRAINT transfers_pkey PRIMARY KEY (code_hash);

CREATE INDEX daily_results_times ON public.daily_results USING btree (day, seconds);

CREATE INDEX tokens_player ON public.tokens USING btree (player);

CREATE INDEX transfers_expires ON public.transfers USING btree (expires);

ALTER TABLE ONLY public.daily_results
    ADD CONSTRAINT daily_results_player_fkey FOREIGN KEY (player) REFERENCES public.players(id);

ALTER TABLE ONLY public.saves
    ADD CONSTRAINT saves_player_fkey FOREIGN KEY (player) REFERENCES public.players(id);

ALTER TABLE ONLY public.tokens
    ADD CONSTRAINT tokens_player_fkey FOREIGN KEY (player) REFERENCES public.players(id);

ALTER TABLE ONLY public.transfers
    ADD CONSTRAINT transfers_player_fkey FOREIGN KEY (player) REFERENCES public.players(id);

