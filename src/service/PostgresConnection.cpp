#include "service/PostgresConnection.h"

#include <libpq-fe.h>

#include <charconv>

#include "service/ServiceErrors.h"

namespace qp {
namespace {

constexpr const char* kSqlStateKey = "sqlstate";
constexpr const char* kApplicationName = "quillpost";

// libpq's messages end in a newline and may run over several lines.
std::string oneLine(const char* message) {
    std::string line = message ? message : "";
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// libpq quotes a URL it cannot parse whole, password and all: the quote
// shows the URL as every other message does.
std::string withUrlHidden(std::string message, const std::string& url) {
    if (url.empty()) return message;
    const std::string shown = withoutPassword(url);
    for (std::size_t at = message.find(url); at != std::string::npos;
         at = message.find(url, at + shown.size())) {
        message.replace(at, url.size(), shown);
    }
    return message;
}

}  // namespace

PgRows::PgRows(pg_result* result) : m_result(result) {}

void PgRows::Free::operator()(pg_result* result) const {
    PQclear(result);
}

int PgRows::count() const {
    return m_result ? PQntuples(m_result.get()) : 0;
}

std::string PgRows::text(int row, int column) const {
    return std::string(PQgetvalue(m_result.get(), row, column),
                       static_cast<std::size_t>(PQgetlength(m_result.get(), row, column)));
}

bool PgRows::isNull(int row, int column) const {
    return PQgetisnull(m_result.get(), row, column) != 0;
}

std::int64_t PgRows::integer(int row, int column) const {
    const char* value = PQgetvalue(m_result.get(), row, column);
    const int length = PQgetlength(m_result.get(), row, column);
    std::int64_t number = 0;
    std::from_chars(value, value + length, number);
    return number;
}

std::optional<std::int64_t> PgRows::optionalInteger(int row, int column) const {
    if (isNull(row, column)) return std::nullopt;
    return integer(row, column);
}

void PostgresConnection::Close::operator()(pg_conn* connection) const {
    PQfinish(connection);
}

PostgresConnection::PostgresConnection(pg_conn* connection) : m_connection(connection) {}

Result<PostgresConnection> PostgresConnection::open(const std::string& url, int connectSeconds) {
    // Earlier keywords are defaults: a connect_timeout in the URL wins.
    const std::string timeout = std::to_string(connectSeconds);
    const char* keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {timeout.c_str(), kApplicationName, url.c_str(), nullptr};
    pg_conn* raw = PQconnectdbParams(keywords, values, 1);
    PostgresConnection connection(raw);
    if (!raw) {
        return serviceError(ServiceErrorCode::StoreUnavailable,
                            "Out of memory while connecting to the analytics database");
    }
    if (PQstatus(raw) != CONNECTION_OK) {
        return serviceError(ServiceErrorCode::StoreUnavailable,
                            "Cannot connect to the analytics database " + withoutPassword(url) +
                                " (" + withUrlHidden(oneLine(PQerrorMessage(raw)), url) +
                                "); check that the server runs and the URL's user, host, port "
                                "and database are right");
    }
    // Every timestamp the store writes is a number; the session's settings
    // still must not change how text compares or days are cut.
    if (Result<void> set =
            connection.execute("SET TIME ZONE 'UTC'; SET client_min_messages = warning");
        !set.ok()) {
        return set.error();
    }
    return connection;
}

Error PostgresConnection::failure(pg_result* result, std::string_view sql) const {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string message =
        oneLine(result ? PQresultErrorMessage(result) : PQerrorMessage(m_connection.get()));
    std::string what(sql.substr(0, sql.find_first_of(" \n")));
    Error error = serviceError(ServiceErrorCode::StoreUnavailable,
                               "The analytics database failed a " + what + ": " + message);
    if (state) error.setDetail(kSqlStateKey, state);
    return error;
}

Result<PgRows> PostgresConnection::run(std::string_view sql, const PgParameters& parameters) {
    const std::string text(sql);
    pg_result* result = nullptr;
    if (parameters.empty()) {
        result = PQexec(m_connection.get(), text.c_str());
    } else {
        std::vector<const char*> values;
        values.reserve(parameters.size());
        for (const std::optional<std::string>& parameter : parameters) {
            values.push_back(parameter ? parameter->c_str() : nullptr);
        }
        result = PQexecParams(m_connection.get(), text.c_str(), static_cast<int>(values.size()),
                              nullptr, values.data(), nullptr, nullptr, 0);
    }
    PgRows rows(result);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) return failure(result, sql);
    return rows;
}

Result<void> PostgresConnection::execute(std::string_view sql, const PgParameters& parameters) {
    Result<PgRows> rows = run(sql, parameters);
    if (!rows.ok()) return rows.error();
    return {};
}

Result<std::int64_t> PostgresConnection::integer(std::string_view sql,
                                                 const PgParameters& parameters) {
    Result<PgRows> rows = run(sql, parameters);
    if (!rows.ok()) return rows.error();
    if (rows->count() != 1 || rows->isNull(0, 0)) {
        return serviceError(ServiceErrorCode::StoreUnavailable,
                            "The analytics database gave no number for " + std::string(sql));
    }
    return rows->integer(0, 0);
}

bool PostgresConnection::isBroken() const {
    return PQstatus(m_connection.get()) != CONNECTION_OK;
}

bool PostgresConnection::reconnect() {
    PQreset(m_connection.get());
    return !isBroken() && execute("SET TIME ZONE 'UTC'; SET client_min_messages = warning").ok();
}

int PostgresConnection::serverVersion() const {
    return PQserverVersion(m_connection.get());
}

std::string sqlState(const Error& error) {
    return error.detail(kSqlStateKey).value_or("");
}

std::string withoutPassword(const std::string& url) {
    std::string shown = url;
    // postgresql://user:password@host/… : the password runs from the first
    // ':' of the user part to its '@'.
    const std::size_t schemeEnd = shown.find("://");
    if (schemeEnd != std::string::npos) {
        const std::size_t userStart = schemeEnd + 3;
        const std::size_t at = shown.find('@', userStart);
        const std::size_t slash = shown.find('/', userStart);
        const std::size_t colon = shown.find(':', userStart);
        if (at != std::string::npos && (slash == std::string::npos || at < slash) && colon < at) {
            shown.erase(colon, at - colon);
        }
    }
    // It may also come as a parameter: then no parameter is shown.
    if (shown.find("password") != std::string::npos) {
        const std::size_t query = shown.find('?');
        shown = query == std::string::npos ? std::string("(a connection string with a password)")
                                           : shown.substr(0, query);
    }
    return shown;
}

}  // namespace qp
