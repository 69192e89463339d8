// The PostgreSQL store's own side: a report that fails part-way leaves
// nothing, migrations from an older layout, layouts it must refuse, servers
// it cannot reach, and the --db URLs that lead to it.

#include <gtest/gtest.h>

#include "service/PostgresConnection.h"
#include "service/PostgresMigrations.h"
#include "service/ServiceErrors.h"
#include "service/ServiceSamples.h"
#include "service/StoreBackends.h"
#include "service/StoreLocation.h"

using namespace qp;
using namespace qp::test;

namespace {

class PostgresStoreTest : public StoreBackendTest {
protected:
    std::string openingError(PostgresStore::Options options = {}) {
        Result<std::unique_ptr<PostgresStore>> store = PostgresStore::open(url(), options);
        EXPECT_FALSE(store.ok());
        return store.ok() ? std::string() : store.error().description();
    }

    PostgresConnection connect() { return PostgresConnection::open(url(), 10).value(); }
};

}  // namespace

TEST_P(PostgresStoreTest, AReportThatFailsPartWayStoresNothing) {
    auto db = open();
    ASSERT_TRUE(db);
    // Past the ingest check, so the database itself refuses the second session.
    PreparedReport report = prepared({session("a", 2), session("b", 2)});
    report.sessions[1].record.events[1].name = std::string("x\0y", 3);
    const Result<StoreOutcome> outcome = db->storeReport(report);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().code(), static_cast<int>(ServiceErrorCode::StoreUnavailable));
    EXPECT_EQ(db->session("a").value(), std::nullopt);
    EXPECT_EQ(db->figures().value().sessions, 0);
    // The connection is still good for the next report.
    EXPECT_EQ(db->storeReport(prepared({session("a", 2)})).value(), (StoreOutcome{1, 0, 0}));
}

TEST_P(PostgresStoreTest, BringsAnOlderDatabaseUpToDateKeepingItsSessions) {
    {
        PostgresConnection raw = connect();
        ASSERT_TRUE(migratePostgres(raw, 1).ok());
        // A session as the first layout kept it: events and parameters, no counts.
        const Result<void> inserted = raw.execute(
            "INSERT INTO sessions (session_id, api_key, agent_version, app_version, started_ms, "
            "paused_ms, crashed, event_log_complete, event_logging_enabled, network_access, "
            "logged_events, received_ms) VALUES ('old', 'KEY', 'qp-0.1', '0.1.0', " +
            std::to_string(kDecemberFirst) +
            ", 0, false, true, true, 0, 3, 1);"
            "INSERT INTO events (session, position, log_id, name, timed, started_ms, "
            "ended_automatically, has_parameters) SELECT id, p, p + 1, n, false, p, false, h "
            "FROM sessions, (VALUES (0, 'tap', false), (1, 'tap', false), "
            "(2, '3-Device Class:', true)) AS e(p, n, h);"
            "INSERT INTO event_parameters SELECT id, 0, 'Device Class', 'iPad' FROM events "
            "WHERE position = 2");
        ASSERT_TRUE(inserted.ok()) << inserted.error().toString();
    }
    auto db = open();
    ASSERT_TRUE(db);
    const std::optional<SessionRecord> old = db->session("old").value();
    ASSERT_TRUE(old);
    EXPECT_EQ(old->eventCounts, (std::vector<std::pair<std::string, std::int32_t>>{
                                    {"3-Device Class:", 1}, {"tap", 2}}));
    const UsageFigures figures = db->figures().value();
    EXPECT_EQ(figures.events, 3);
    EXPECT_EQ(figures.topEvents, (std::vector<NamedCount>{{"tap", 2}, {"3-Device Class:", 1}}));
    EXPECT_EQ(figures.deviceClasses, (std::vector<NamedCount>{{"iPad", 1}}));
    // Its counts now weigh in: a copy with the same three events is no fuller.
    EXPECT_EQ(db->storeReport(prepared({session("old", 3)})).value(), (StoreOutcome{0, 0, 1}));
}

TEST_P(PostgresStoreTest, RefusesANewerLayoutAndReadsOnlyTheLatest) {
    PostgresStore::Options reading;
    reading.readOnly = true;
    {
        PostgresConnection raw = connect();
        ASSERT_TRUE(migratePostgres(raw, 1).ok());
    }
    EXPECT_NE(openingError(reading).find("analytics serve"), std::string::npos);
    auto db = open();
    ASSERT_TRUE(db);
    Result<std::unique_ptr<PostgresStore>> reader = PostgresStore::open(url(), reading);
    ASSERT_TRUE(reader.ok()) << reader.error().toString();
    EXPECT_EQ((*reader)->figures().value().sessions, 0);
    // The reader's connection cannot write.
    EXPECT_FALSE((*reader)->storeReport(prepared({session("a")})).ok());

    ASSERT_TRUE(connect().execute("UPDATE quillpost_layout SET version = 99").ok());
    EXPECT_NE(openingError().find("newer quillpost"), std::string::npos);
}

TEST_P(PostgresStoreTest, AConnectionTheServerDroppedIsReplacedWithoutLosingTheReport) {
    auto db = open();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->storeReport(prepared({session("a", 1)})).ok());
    // As a restart of the server would: every connection of the store ends.
    const std::string database = url().substr(url().rfind('/') + 1);
    ASSERT_EQ(server()->execute("postgres",
                                "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                "WHERE datname = '" +
                                    database + "'"),
              "");
    const Result<StoreOutcome> outcome = db->storeReport(prepared({session("b", 1)}));
    ASSERT_TRUE(outcome.ok()) << outcome.error().toString();
    EXPECT_EQ(*outcome, (StoreOutcome{1, 0, 0}));
    EXPECT_EQ(db->figures().value().sessions, 2);
}

INSTANTIATE_TEST_SUITE_P(Server, PostgresStoreTest, ::testing::Values(StoreKind::Postgres),
                         storeKindName);

TEST(PostgresStoreOpening, AServerThatIsNotThereIsAnErrorNamingItWithoutThePassword) {
    // A port nobody listens on: bound to find it, then let go.
    PostgresStore::Options options;
    options.connectSeconds = 5;
    const std::string url = "postgresql://someone:s3cret@127.0.0.1:1/analytics";
    Result<std::unique_ptr<PostgresStore>> store = PostgresStore::open(url, options);
    ASSERT_FALSE(store.ok());
    const std::string said = store.error().description();
    EXPECT_NE(said.find("postgresql://someone@127.0.0.1:1/analytics"), std::string::npos) << said;
    EXPECT_EQ(said.find("s3cret"), std::string::npos) << said;
    EXPECT_NE(said.find("check that the server runs"), std::string::npos) << said;
}

TEST(PostgresStoreOpening, AUrlTheClientLibraryCannotParseIsQuotedWithoutThePassword) {
    // libpq quotes such a URL in its own message.
    const std::string url = "postgresql://someone:s3cret@[::1";
    Result<std::unique_ptr<PostgresStore>> store = PostgresStore::open(url, {});
    ASSERT_FALSE(store.ok());
    const std::string said = store.error().description();
    EXPECT_NE(said.find("postgresql://someone@[::1"), std::string::npos) << said;
    EXPECT_EQ(said.find("s3cret"), std::string::npos) << said;
}

TEST(StoreUrls, TellTheKindOfStoreAndNeverShowAPassword) {
    struct Case {
        std::string url;
        std::optional<StoreLocation::Kind> kind;  // none: refused
        std::string shown;                        // describeStoreLocation, or part of the error
    };
    const std::vector<Case> cases = {
        {"sqlite:/tmp/a.sqlite", StoreLocation::Kind::Sqlite, "/tmp/a.sqlite"},
        {"postgresql://qp@db.example:5433/analytics", StoreLocation::Kind::Postgres,
         "postgresql://qp@db.example:5433/analytics"},
        {"postgres://qp:pw@db/analytics", StoreLocation::Kind::Postgres,
         "postgres://qp@db/analytics"},
        {"postgresql://db/analytics?user=qp&password=pw", StoreLocation::Kind::Postgres,
         "postgresql://db/analytics"},
        {"postgresql://qp@db/a:b", StoreLocation::Kind::Postgres, "postgresql://qp@db/a:b"},
        {"mysql://qp:pw@db/analytics", std::nullopt, "mysql://qp@db/analytics"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const Result<StoreLocation> location = parseStoreUrl(c.url);
        if (!c.kind) {
            ASSERT_FALSE(location.ok());
            const std::string said = location.error().description();
            EXPECT_NE(said.find(c.shown), std::string::npos) << said;
            EXPECT_NE(said.find("postgresql://USER@HOST:PORT/DATABASE"), std::string::npos);
            EXPECT_EQ(said.find("pw"), std::string::npos) << said;
            continue;
        }
        ASSERT_TRUE(location.ok());
        EXPECT_EQ(location->kind, *c.kind);
        EXPECT_EQ(describeStoreLocation(*location), c.shown);
    }
}
