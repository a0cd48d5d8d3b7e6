// kmenak-mkdb OUT.sl3 OUT.sql SCHEMA.sql [TABLE=FILE.tsv ...]
//
// Builds a database file from an SQL source and tab-separated tables (first
// line: column names; every value inserted as text, so the column's affinity
// decides its stored type). Also writes the complete SQL text it ran, so that
// the same file can be produced by the sqlite3 shell. The same inputs give the
// same bytes.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads the whole file in binary mode, so carriage returns reach the caller unchanged, and throws
// if the file cannot be opened.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Always returns at least one part: an empty line gives one empty string, and adjacent separators
// give empty fields, so "a\t\tb" splits into "a", "", "b".
std::vector<std::string> split(const std::string& line, char sep)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto pos = line.find(sep, start);
        parts.push_back(line.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
        if (pos == std::string::npos)
            return parts;
        start = pos + 1;
    }
}

// Wraps text in the quote character and doubles each quote inside it, so O'Brien quoted with '
// becomes 'O''Brien'.
std::string quoted(const std::string& text, char quote)
{
    std::string q(1, quote);
    for (char c : text) {
        q += c;
        if (c == quote)
            q += c;
    }
    return q + quote;
}

// The first non-blank line supplies the column names and each later line becomes one INSERT; a
// file holding only a header yields an empty string.
std::string tsvInserts(const std::string& table, const std::string& path)
{
    std::istringstream in(readFile(path));
    std::string line;
    std::vector<std::string> columns;
    std::string sql;
    while (std::getline(in, line)) {
        // Dropping a trailing CR lets files with CRLF line endings parse the same as LF files.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const auto values = split(line, '\t');
        if (columns.empty()) {
            columns = values;
            continue;
        }
        // Every row must have exactly as many values as the header has names, so a stray or
        // missing tab stops the build.
        if (values.size() != columns.size())
            throw std::runtime_error(path + ": a line has " + std::to_string(values.size()) + " values");
        sql += "INSERT INTO " + quoted(table, '"') + " (";
        for (size_t i = 0; i < columns.size(); ++i)
            sql += (i ? "," : "") + quoted(columns[i], '"');
        sql += ") VALUES (";
        for (size_t i = 0; i < values.size(); ++i)
            sql += (i ? "," : "") + quoted(values[i], '\'');
        sql += ");\n";
    }
    return sql;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: kmenak-mkdb OUT.sl3 OUT.sql SCHEMA.sql [TABLE=FILE.tsv ...]\n";
        return 2;
    }
    try {
        const std::string out = argv[1];
        std::string sql = "PRAGMA page_size=4096;\nPRAGMA encoding='UTF-8';\nPRAGMA journal_mode=DELETE;\n"
                          "PRAGMA user_version=0;\nBEGIN;\n";
        sql += readFile(argv[3]);
        for (int i = 4; i < argc; ++i) {
            const std::string arg = argv[i];
            // Splitting at the first '=' leaves any later '=' in the file path.
            const auto eq = arg.find('=');
            if (eq == std::string::npos)
                throw std::runtime_error("expected TABLE=FILE.tsv: " + arg);
            sql += tsvInserts(arg.substr(0, eq), arg.substr(eq + 1));
        }
        sql += "COMMIT;\n";

        // Removing any old output makes the database start empty; its result is ignored, since the
        // file may not exist.
        std::remove(out.c_str());
        sqlite3* db = nullptr;
        if (sqlite3_open(out.c_str(), &db) != SQLITE_OK)
            throw std::runtime_error("cannot create " + out);
        char* err = nullptr;
        // On any failing statement the partly built database is deleted, so no half-filled file is
        // left behind.
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string msg = err ? err : "unknown error";
            sqlite3_free(err);
            sqlite3_close(db);
            std::remove(out.c_str());
            throw std::runtime_error(msg);
        }
        sqlite3_close(db);

        // The SQL file is written only after the database was built without error.
        std::ofstream sqlOut(argv[2], std::ios::binary | std::ios::trunc);
        sqlOut << sql;
        if (!sqlOut)
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "kmenak-mkdb: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
