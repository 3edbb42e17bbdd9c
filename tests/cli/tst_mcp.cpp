/*
 * Tests the "mcp" mode of quorvel-cli, which reads one JSON-RPC 2.0 message per line and answers
 * each request with one line. A shared table of input and answer pairs is used twice, once with a
 * fresh process per row and once as a single stream, to show that earlier lines do not disturb
 * later ones. Another test sends very long and very deep lines. The last one holds a live
 * conversation through Client: it shakes hands, lists the tools, calls each of them and checks
 * every structured result against the output schema that the server itself published.
 */
#include "support/TestSupport.h"

#include "results/AnalysisSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using qv::test::qtParseError;
using qv::test::runCli;

namespace {

// The id is raw JSON and not plain text: pass 7, null or a string with its quotes. Keys are in
// sorted order, as the server prints them, because answers are compared byte for byte.
QByteArray rpcError(const QByteArray &id, int code, const QByteArray &message)
{
    return "{\"error\":{\"code\":" + QByteArray::number(code) + ",\"message\":\"" + message + "\"},\"id\":" + id
           + ",\"jsonrpc\":\"2.0\"}\n";
}

QByteArray rpcResult(const QByteArray &id, const QByteArray &result)
{
    return "{\"id\":" + id + ",\"jsonrpc\":\"2.0\",\"result\":" + result + "}\n";
}

// A tool that fails still gives a JSON-RPC result, marked with isError, and not a JSON-RPC error.
// The error document travels as text inside a JSON string, so the caller must pass it with its
// quotes already escaped once.
QByteArray toolError(const QByteArray &id, const QByteArray &escapedEnvelope)
{
    return rpcResult(id, "{\"content\":[{\"text\":\"" + escapedEnvelope + "\",\"type\":\"text\"}],\"isError\":true}");
}

// Maps a value to the type word used by JSON Schema. A value that is absent gives "undefined",
// which no schema asks for, so it cannot match by accident.
QString jsonType(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return "null";
    case QJsonValue::Bool:
        return "boolean";
    case QJsonValue::String:
        return "string";
    case QJsonValue::Array:
        return "array";
    case QJsonValue::Object:
        return "object";
    case QJsonValue::Double:
        return "number";
    default:
        return "undefined";
    }
}

// JSON has a single number type, so "integer" is decided by value: 3.0 matches and 2.5 does not.
// Both match "number".
bool typeMatches(const QString &wanted, const QJsonValue &value)
{
    if (wanted == "integer")
        return value.isDouble() && std::floor(value.toDouble()) == value.toDouble();
    return wanted == jsonType(value);
}

// The part of JSON Schema that the tool schemas use: type (a name or a list
// of names), properties, required, additionalProperties, enum, minimum and
// maximum. Returns the first violation, or an empty text.
QString schemaViolation(const QJsonObject &schema, const QJsonValue &value, const QString &where)
{
    // An unlisted keyword counts as a violation, so a schema that starts to use one, such as
    // "items", fails the test until this function can check it. "description" is listed but has no
    // effect on values.
    const QStringList known{"type",    "description", "properties", "required", "additionalProperties",
                            "minimum", "maximum",     "enum"};
    for (const QString &key : schema.keys()) {
        if (!known.contains(key))
            return where + ": unsupported keyword " + key;
    }
    // A list of types is met by any one of them: null passes ["integer", "null"], and a string
    // fails with "not of type integer|null".
    if (schema.contains("type")) {
        const QJsonValue type = schema.value("type");
        QStringList names;
        if (type.isArray()) {
            for (const QJsonValue &name : type.toArray())
                names.append(name.toString());
        } else {
            names.append(type.toString());
        }
        bool any = false;
        for (const QString &name : names)
            any = any || typeMatches(name, value);
        if (!any)
            return where + ": not of type " + names.join('|');
    }
    if (schema.contains("enum") && !schema.value("enum").toArray().contains(value))
        return where + ": not in enum";
    // The bounds are inclusive and apply to numbers alone; a null that the type list allows passes
    // through here.
    if (schema.contains("minimum") && value.isDouble() && value.toDouble() < schema.value("minimum").toDouble())
        return where + ": below minimum";
    if (schema.contains("maximum") && value.isDouble() && value.toDouble() > schema.value("maximum").toDouble())
        return where + ": above maximum";
    // The rest concerns members, so other values are done at this point. The elements of an array
    // are not examined.
    if (!value.isObject())
        return {};
    const QJsonObject object = value.toObject();
    const QJsonObject properties = schema.value("properties").toObject();
    for (const QJsonValue &name : schema.value("required").toArray()) {
        if (!object.contains(name.toString()))
            return where + ": missing " + name.toString();
    }
    // Members with a declared schema are checked recursively, and the path grows with a dot at
    // each level, as in "scan_single.path". An undeclared member is a violation only where
    // additionalProperties is exactly false; when the keyword is missing, the comparison with
    // false fails and the member is let through.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (properties.contains(it.key())) {
            const QString inner =
                schemaViolation(properties.value(it.key()).toObject(), it.value(), where + "." + it.key());
            if (!inner.isEmpty())
                return inner;
        } else if (schema.value("additionalProperties") == QJsonValue(false)) {
            return where + ": unexpected " + it.key();
        }
    }
    return {};
}

// A client that talks to one server process a line at a time, as MCP hosts do.
class Client {
public:
    Client() { m_process.start(qv::test::cliPath(), {"mcp"}); }
    ~Client()
    {
        // Closing the input is the server's signal to finish. The wait gives it up to ten seconds
        // to leave by itself; QProcess kills whatever is still running when the member is
        // destroyed.
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000);
    }
    bool started() { return m_process.waitForStarted(10000); }
    // Compact JSON holds no raw line breaks, so one message is exactly one line. The bytes are
    // only queued here and go out while a later call waits on the process, since no event loop is
    // running.
    void send(const QJsonObject &message)
    {
        m_process.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + "\n");
    }
    // An answer may arrive in pieces, so this waits until a full line is buffered. After 60
    // seconds without new data, or when the process ends, it returns an empty array, which the
    // caller recognises by the missing newline.
    QByteArray readAnswerLine()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(60000))
                return {};
        }
        return m_process.readLine();
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};

} // namespace

// Both table-driven tests call addRows() themselves, so either can be run alone.
class McpTest : public QObject {
    Q_OBJECT

private slots:
    void requests_data();
    void requests();
    void oneStreamOfAllRequests();
    void hugeLines();
    void handshakeAndTools();

private:
    void addRows();
    QList<QPair<QByteArray, QByteArray>> m_rows;
};

// Fills the shared table of input lines and the exact answers to them; an empty answer means the
// server must stay silent. The newline is a separate ordinary literal because a raw string would
// keep \\n as two characters.
void McpTest::addRows()
{
    // The test object is shared by all slots, so without this check the second caller would append
    // the whole table again.
    if (!m_rows.isEmpty())
        return;
    const auto row = [this](const QByteArray &input, const QByteArray &output) { m_rows.append({input, output}); };
    const QByteArray invalid = "Invalid JSON-RPC 2.0 request.";
    row("\n", "");
    row(" \t  \r\n", "");
    // With no id this is a notification, which gets no answer even though the method is known.
    row(R"({"jsonrpc":"2.0","method":"ping"})"
        "\n",
        "");
    row(R"({"jsonrpc":"2.0","method":"ping","id":1})"
        "\n",
        rpcResult("1", "{}"));
    row(R"({"jsonrpc":"2.0","method":"ping","id":"a-1"})"
        "\r\n",
        rpcResult("\"a-1\"", "{}"));
    // An id that is present but null still makes this a request, unlike a missing id.
    row(R"({"jsonrpc":"2.0","method":"ping","id":null})"
        "\n",
        rpcResult("null", "{}"));
    row(R"({"jsonrpc":"2.0","method":"ping","id":-2.5})"
        "\n",
        rpcResult("-2.5", "{}"));
    // The message is refused for its missing version, yet its id is readable and is sent back so
    // that the client can match the error.
    row(R"({"method":"ping","id":7})"
        "\n",
        rpcError("7", -32600, invalid));
    row(R"({"jsonrpc":"1.0","method":"ping","id":8})"
        "\n",
        rpcError("8", -32600, invalid));
    // The version has to be the string "2.0"; the number 2.0 is not accepted.
    row(R"({"jsonrpc":2.0,"method":"ping","id":9})"
        "\n",
        rpcError("9", -32600, invalid));
    // Silence is reserved for well-formed notifications. An invalid message without an id is
    // answered, with id null.
    row(R"({"jsonrpc":"2.0","method":5})"
        "\n",
        rpcError("null", -32600, invalid));
    row(R"({"jsonrpc":"2.0","id":10})"
        "\n",
        rpcError("10", -32600, invalid));
    row(R"({"jsonrpc":"2.0","method":["ping"],"id":"x"})"
        "\n",
        rpcError("\"x\"", -32600, invalid));
    // Batches are not supported: an array is refused as a whole, even when the request in it is
    // valid.
    row(R"([{"jsonrpc":"2.0","method":"ping","id":1}])"
        "\n",
        rpcError("null", -32700, "Parse error: expected a JSON object."));
    row("hello\n", rpcError("null", -32700, "Parse error: " + qtParseError("hello")));
    row(R"({"jsonrpc":"2.0","method":"ping","id":1)"
        "\n",
        rpcError("null", -32700, "Parse error: " + qtParseError(R"({"jsonrpc":"2.0","method":"ping","id":1)")));
    // The lengths are explicit because a QByteArray made from a plain literal would stop at the
    // zero byte. The object takes 40 bytes, the zero and the "x" make 42, and the newline makes
    // 43; the parser sees the line without its newline, hence 42 for the expected message.
    row(QByteArray("{\"jsonrpc\":\"2.0\",\"method\":\"ping\",\"id\":1}\0x\n", 43),
        rpcError("null", -32700,
                 "Parse error: "
                     + qtParseError(QByteArray("{\"jsonrpc\":\"2.0\",\"method\":\"ping\",\"id\":1}\0x", 42))));
    // The byte ff cannot occur in UTF-8, so the line fails to parse although its JSON structure is
    // complete.
    row("{\"jsonrpc\":\"2.0\",\"method\":\"p\xff\",\"id\":1}\n",
        rpcError("null", -32700,
                 "Parse error: " + qtParseError("{\"jsonrpc\":\"2.0\",\"method\":\"p\xff\",\"id\":1}")));
    row(R"({"jsonrpc":"2.0","method":"tools/run","id":3})"
        "\n",
        rpcError("3", -32601, "Method not found: tools/run"));
    // The same unknown method as in the row before, but without an id, so not even the error is
    // sent.
    row(R"({"jsonrpc":"2.0","method":"tools/run"})"
        "\n",
        "");
    row(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
        "\n",
        "");
    row(R"({"jsonrpc":"2.0","method":"Ping","id":4})"
        "\n",
        rpcError("4", -32601, "Method not found: Ping"));
    // These two pieces stand on either side of protocolVersion, which sorts between them. The
    // opening brace is added in each row, and the closing one is the last character of serverInfo.
    const QByteArray serverPart = R"("capabilities":{"tools":{"listChanged":false}},)";
    const QByteArray serverInfo = R"("serverInfo":{"name":"quorvel","version":"2.0.0"}})";
    row(R"({"jsonrpc":"2.0","method":"initialize","id":0})"
        "\n",
        rpcResult("0", "{" + serverPart + R"("protocolVersion":"2024-11-05",)" + serverInfo));
    // A version given as a string is repeated back. The rows around it, with no params, a number
    // or an array for params, fall back to the default version and raise no error.
    row(R"({"jsonrpc":"2.0","method":"initialize","id":1,"params":{"protocolVersion":"2025-06-18"}})"
        "\n",
        rpcResult("1", "{" + serverPart + R"("protocolVersion":"2025-06-18",)" + serverInfo));
    row(R"({"jsonrpc":"2.0","method":"initialize","id":2,"params":{"protocolVersion":5}})"
        "\n",
        rpcResult("2", "{" + serverPart + R"("protocolVersion":"2024-11-05",)" + serverInfo));
    row(R"({"jsonrpc":"2.0","method":"initialize","id":3,"params":["2025-06-18"]})"
        "\n",
        rpcResult("3", "{" + serverPart + R"("protocolVersion":"2024-11-05",)" + serverInfo));
    // Four different mistakes share this message: no params, an empty name, a name that is not a
    // string, and params that are not an object.
    const QByteArray missingName = "Missing required param 'name'.";
    row(R"({"jsonrpc":"2.0","method":"tools/call","id":20})"
        "\n",
        rpcError("20", -32602, missingName));
    row(R"({"jsonrpc":"2.0","method":"tools/call","id":21,"params":{"name":""}})"
        "\n",
        rpcError("21", -32602, missingName));
    row(R"({"jsonrpc":"2.0","method":"tools/call","id":22,"params":{"name":5}})"
        "\n",
        rpcError("22", -32602, missingName));
    row(R"({"jsonrpc":"2.0","method":"tools/call","id":23,"params":"scan_single"})"
        "\n",
        rpcError("23", -32602, missingName));
    // The arguments are wrong as well, but the unknown name is reported first. Tool names are
    // case-sensitive, as on the command line.
    row(R"({"jsonrpc":"2.0","method":"tools/call","id":24,"params":{"name":"Scan_Single","arguments":[]}})"
        "\n",
        rpcError("24", -32602, "Unknown tool 'Scan_Single'."));
    // A known tool with arguments of the wrong shape is a protocol error with a JSON-RPC code.
    // Mistakes inside a proper object are reported by the tool itself, as in the rows from id 28
    // on.
    row(R"({"jsonrpc":"2.0","method":"tools/call","id":25,"params":{"name":"scan_single","arguments":[]}})"
        "\n",
        rpcError("25", -32602, "Param 'arguments' must be an object."));
    row(R"({"jsonrpc":"2.0","method":"tools/call","id":26,"params":{"name":"scan_single","arguments":"{}"}})"
        "\n",
        rpcError("26", -32602, "Param 'arguments' must be an object."));
    row(R"({"jsonrpc":"2.0","method":"tools/call","id":27,"params":{"name":"scan_single","arguments":false}})"
        "\n",
        rpcError("27", -32602, "Param 'arguments' must be an object."));
    row(R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"scan_single"}})"
        "\n",
        "");
    // A raw string keeps the backslashes, so these are the bytes as they appear inside the "text"
    // string of the answer.
    const QByteArray missingPath =
        R"({\"error\":{\"code\":\"INVALID_ARGUMENTS\",\"hint\":\"Run 'quorvel-cli agent schema scan_single' to inspect required arguments.\",\"message\":\"Missing required argument 'path'.\"}})";
    row(R"({"jsonrpc":"2.0","method":"tools/call","id":28,"params":{"name":"scan_single"}})"
        "\n",
        toolError("28", missingPath));
    // Null counts as no arguments, so the tool runs its own check and misses "path", whereas false
    // was refused above.
    row(R"({"jsonrpc":"2.0","method":"tools/call","id":29,"params":{"name":"scan_single","arguments":null}})"
        "\n",
        toolError("29", missingPath));
    // The string "2" is not converted to a number.
    row(R"({"jsonrpc":"2.0","method":"tools/call","id":30,"params":{"name":"scan_single","arguments":{"path":".","min_files":"2"}}})"
        "\n",
        toolError(
            "30",
            R"({\"error\":{\"code\":\"INVALID_ARGUMENTS\",\"hint\":\"Run 'quorvel-cli agent schema scan_single' to inspect required arguments.\",\"message\":\"Argument 'min_files' must be an integer.\"}})"));
    // The file does not exist, yet confirmation is what is asked for, so that check comes before
    // the file is looked up. The quotes around yes are escaped twice, once for the error document
    // and once for the string that carries it, which gives three backslashes.
    row(R"({"jsonrpc":"2.0","method":"tools/call","id":31,"params":{"name":"session_delete","arguments":{"session_path":"gone.quorvelscan"}}})"
        "\n",
        toolError(
            "31",
            R"({\"error\":{\"code\":\"CONFIRMATION_REQUIRED\",\"hint\":\"Re-run with --yes (or \\\"yes\\\":true) to confirm, or pass --dry-run to preview.\",\"message\":\"Command 'session_delete' is destructive and requires explicit confirmation.\"}})"));
    // A dry run gets past the confirmation, and only then is the missing file noticed.
    row(R"({"jsonrpc":"2.0","method":"tools/call","id":32,"params":{"name":"session_delete","arguments":{"session_path":"gone.quorvelscan","dry_run":true}}})"
        "\n",
        toolError(
            "32",
            R"({\"error\":{\"code\":\"SESSION_NOT_FOUND\",\"message\":\"Session file not found: gone.quorvelscan\"}})"));
}

void McpTest::requests_data()
{
    addRows();
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    // The number keeps row names distinct: the first two inputs are both empty once trimmed.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        QTest::addRow("%d: %s", int(i), m_rows.at(i).first.left(70).trimmed().constData())
            << m_rows.at(i).first << m_rows.at(i).second;
}

// Gives each row a process of its own. Refused messages do not change the exit code, which is 0
// whenever the input simply ends.
void McpTest::requests()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    const auto result = runCli({"mcp"}, input);
    QVERIFY(!result.crashed);
    QCOMPARE(result.out, output);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);

    // The same line without its newline, as the last line of the input.
    QByteArray unterminated = input;
    // Only newlines are removed, so a carriage return stays. The row holding a bare newline
    // becomes empty and is skipped, while the one with blanks still runs and must stay silent.
    while (unterminated.endsWith('\n'))
        unterminated.chop(1);
    if (unterminated.isEmpty())
        return;
    const auto last = runCli({"mcp"}, unterminated);
    QCOMPARE(last.out, output);
    QCOMPARE(last.exitCode, 0);
}

// Joins all rows into one input and expects the joined answers in the same order. Errors must not
// stop the server, and ids that repeat from row to row must not confuse it.
void McpTest::oneStreamOfAllRequests()
{
    addRows();
    QByteArray input;
    QByteArray output;
    for (const auto &[line, answer] : std::as_const(m_rows)) {
        input += line;
        output += answer;
    }
    const auto result = runCli({"mcp"}, input);
    QCOMPARE(result.out, output);
    QCOMPARE(result.exitCode, 0);
}

void McpTest::hugeLines()
{
    // 8 << 20 is 8388608 bytes, or 8 MiB, used once inside a valid request and once as a line that
    // is not JSON. The short request at the end, sent without a newline, shows that the server
    // finds the next line again.
    const QByteArray padding(8 << 20, 'x');
    const QByteArray ping = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":")" + padding + "\"}}\n";
    const QByteArray garbage = padding + "\n";
    const auto result = runCli({"mcp"}, ping + garbage + R"({"jsonrpc":"2.0","id":2,"method":"ping"})");
    QCOMPARE(result.out, rpcResult("1", "{}") + rpcError("null", -32700, "Parse error: " + qtParseError(padding))
                             + rpcResult("2", "{}"));
    QCOMPARE(result.exitCode, 0);

    // The brackets balance, so depth is the only problem. The server has to answer with a parse
    // error and carry on, not exhaust its stack.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    const auto nested = runCli({"mcp"}, deep + "\n" + R"({"jsonrpc":"2.0","id":3,"method":"ping"})");
    QCOMPARE(nested.out, rpcError("null", -32700, "Parse error: " + qtParseError(deep)) + rpcResult("3", "{}"));
    QCOMPARE(nested.exitCode, 0);
}

void McpTest::handshakeAndTools()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    // Each entry is a path and a size in bytes. A/x, A/y and B/x have the same file names and
    // sizes, so both scans have something to match.
    QVERIFY(qv::test::makeTree(root, {"A/x/one.bin=2000", "A/x/two.bin=3000", "A/y/one.bin=2000", "A/y/two.bin=3000",
                                      "B/x/one.bin=2000", "B/x/two.bin=3000"}));

    // The session is built directly and not taken from a scan, so the four tools that read it do
    // not depend on the scan calls. Its one match agrees with the tree: two files, 2000 + 3000 =
    // 5000 bytes on each side.
    qv::AnalysisSession session;
    session.mode = qv::AnalysisMode::dualVolume;
    session.folderAPath = root + "/A";
    session.folderBPath = root + "/B";
    qv::FolderMatch match;
    match.folderA.path = root + "/A/x";
    match.folderB.path = root + "/B/x";
    match.folderA.totalFilesCount = match.folderB.totalFilesCount = 2;
    match.folderA.totalByteSize = match.folderB.totalByteSize = 5000;
    match.similarityScore = 1.0;
    session.matches.append(match);
    const QString sessionPath = root + "/run.quorvelscan";
    QVERIFY(session.saveToFile(sessionPath));

    Client client;
    QVERIFY(client.started());
    int nextId = 1;
    // Sends one request, reads one line and returns its "result". An answer to a different request
    // is caught by the id, and a JSON-RPC error by the list of keys.
    const auto request = [&](const QString &method, const QJsonObject &params) {
        const int id = nextId++;
        client.send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
        const QByteArray line = client.readAnswerLine();
        // QVERIFY2 and QCOMPARE return without a value, which does not fit a lambda that returns
        // an object, so the checks sit in inner lambdas. A failure there marks the test as failed
        // but does not stop the outer lambda.
        [&] {
            QVERIFY2(line.endsWith('\n'), line.constData());
            QCOMPARE(line.count('\n'), 1);
        }();
        QJsonParseError error;
        const QJsonObject answer = QJsonDocument::fromJson(line, &error).object();
        [&] {
            QCOMPARE(error.error, QJsonParseError::NoError);
            QCOMPARE(answer.value("jsonrpc").toString(), QString("2.0"));
            QCOMPARE(answer.value("id"), QJsonValue(id));
            QCOMPARE(answer.keys(), (QStringList{"id", "jsonrpc", "result"}));
        }();
        return answer.value("result").toObject();
    };

    const QJsonObject initialized =
        request("initialize", {{"protocolVersion", "2025-06-18"},
                               {"capabilities", QJsonObject{}},
                               {"clientInfo", QJsonObject{{"name", "test-client"}, {"version", "1"}}}});
    QCOMPARE(initialized.value("protocolVersion").toString(), QString("2025-06-18"));
    QVERIFY(initialized.value("capabilities").toObject().value("tools").isObject());
    // Nothing is read after this notification. If the server did answer it, the next request would
    // receive that line and fail on its id.
    client.send({{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}});

    const QJsonArray tools = request("tools/list", {}).value("tools").toArray();
    // The size is fixed first because the tools are picked by position further down.
    QCOMPARE(tools.size(), 6);
    QHash<QString, QJsonObject> outputSchemas;
    QStringList names;
    for (const QJsonValue &value : tools) {
        const QJsonObject tool = value.toObject();
        QCOMPARE(tool.keys(), (QStringList{"annotations", "description", "inputSchema", "name", "outputSchema"}));
        QVERIFY(!tool.value("description").toString().isEmpty());
        QCOMPARE(tool.value("inputSchema").toObject().value("type").toString(), QString("object"));
        QCOMPARE(tool.value("outputSchema").toObject().value("type").toString(), QString("object"));
        names.append(tool.value("name").toString());
        // Kept by name so that each tool's result can be checked later against its own schema.
        outputSchemas.insert(names.last(), tool.value("outputSchema").toObject());
    }
    QCOMPARE(names, (QStringList{"scan_single", "scan_compare", "session_inspect", "report_export", "plan_script",
                                 "session_delete"}));
    // The three positions used cover one tool of each risk level: 0 only reads, 3 writes a file
    // and 5 deletes one.
    const auto hints = [&](int index) {
        return QJsonDocument(tools.at(index).toObject().value("annotations").toObject()).toJson(QJsonDocument::Compact);
    };
    QCOMPARE(
        hints(0),
        QByteArray(R"({"destructiveHint":false,"idempotentHint":true,"openWorldHint":false,"readOnlyHint":true})"));
    QCOMPARE(
        hints(3),
        QByteArray(R"({"destructiveHint":false,"idempotentHint":false,"openWorldHint":false,"readOnlyHint":false})"));
    QCOMPARE(
        hints(5),
        QByteArray(R"({"destructiveHint":true,"idempotentHint":false,"openWorldHint":false,"readOnlyHint":false})"));

    // The calls run in this order against the same files, so the ones that would write the plan or
    // delete the session are dry runs and the session survives for the checks that follow.
    const QList<QPair<QString, QJsonObject>> calls{
        {"scan_single", {{"path", root + "/A"}}},
        {"scan_compare", {{"path_a", root + "/A"}, {"path_b", root + "/B"}, {"include_intra_volume", true}}},
        {"session_inspect", {{"session_path", sessionPath}}},
        {"report_export", {{"session_path", sessionPath}, {"output_path", root + "/out/report.md"}}},
        {"plan_script", {{"session_path", sessionPath}, {"output_path", root + "/plan.sh"}, {"dry_run", true}}},
        {"session_delete", {{"session_path", sessionPath}, {"dry_run", true}}},
    };
    for (const auto &[name, arguments] : calls) {
        const QJsonObject result = request("tools/call", {{"name", name}, {"arguments", arguments}});
        // Compared as a JSON value, so a missing isError fails here, which toBool() would have
        // hidden by returning false.
        QCOMPARE(result.value("isError"), QJsonValue(false));
        const QJsonArray content = result.value("content").toArray();
        QCOMPARE(content.size(), 1);
        const QJsonObject text = content.first().toObject();
        QCOMPARE(text.value("type").toString(), QString("text"));
        const QJsonObject structured = result.value("structuredContent").toObject();
        // The text has to be the same bytes as the structured part printed compactly, so that
        // clients reading either form see the same result.
        QCOMPARE(text.value("text").toString().toUtf8(), QJsonDocument(structured).toJson(QJsonDocument::Compact));
        QCOMPARE(schemaViolation(outputSchemas.value(name), structured, name), QString());
    }
    // The "out" folder was not part of the tree made above, so the export had to create it.
    QVERIFY(QFile::exists(root + "/out/report.md"));
    QVERIFY(!QFile::exists(root + "/plan.sh"));
    QVERIFY(QFile::exists(sessionPath));

    // The refusal passes the checks in request() because it is a result and not a JSON-RPC error.
    const QJsonObject refused =
        request("tools/call", {{"name", "session_delete"}, {"arguments", QJsonObject{{"session_path", sessionPath}}}});
    QCOMPARE(refused.value("isError"), QJsonValue(true));
    QVERIFY(!refused.contains("structuredContent"));
    QVERIFY(QFile::exists(sessionPath));

    // Also shows that the server still answers after a refused call.
    QCOMPARE(request("ping", {}), QJsonObject());
    client.process().closeWriteChannel();
    QVERIFY(client.process().waitForFinished(10000));
    QCOMPARE(client.process().exitCode(), 0);
    // Anything left over would be output that no request asked for, since each answer was already
    // read as exactly one line.
    QCOMPARE(client.process().readAllStandardOutput(), QByteArray());
}

QTEST_GUILESS_MAIN(McpTest)
#include "tst_mcp.moc"
