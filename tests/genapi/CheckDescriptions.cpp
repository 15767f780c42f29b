// check_descriptions DIR: holds every NAME.xml in a folder to the table NAME.tsv beside it.
//
// A row has five columns: what the port holds ("hash" or "ones"), a feature, its type, its access mode, and its value
// or "-".
#include "tests/genapi/Exercise.h"
#include "tests/genapi/MemoryPort.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

namespace
{
using namespace GenApi;
namespace fs = std::filesystem;

struct Row
{
    std::string memory, feature, type, access, value;
};

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open " + path.string());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<Row> ReadTable(const fs::path& path)
{
    std::vector<Row> rows;
    std::istringstream table(ReadFile(path));
    for (std::string line; std::getline(table, line);)
    {
        if (line.ends_with('\r'))
            line.pop_back();
        if (line.empty())
            continue;
        Row& row = rows.emplace_back();
        std::istringstream columns(line);
        for (std::string* column : {&row.memory, &row.feature, &row.type, &row.access, &row.value})
            std::getline(columns, *column, '\t');
    }
    return rows;
}

/// A node map does not tell which of its ports are for chunks and events, so this looks at the text.
bool IsDevicePort(const std::string& xml, const std::string& name)
{
    for (size_t start = xml.find("<Port"); start != std::string::npos; start = xml.find("<Port", start + 1))
    {
        const std::string tag = xml.substr(start, xml.find('>', start) - start);
        if (tag.find('"' + name + '"') == std::string::npos && tag.find('\'' + name + '\'') == std::string::npos)
            continue;
        const std::string body = tag.ends_with('/') ? "" : xml.substr(start, xml.find("</Port", start) - start);
        return body.find("ChunkID>") == std::string::npos && body.find("EventID>") == std::string::npos;
    }
    return false;
}

bool IsClose(const std::string& found, const std::string& expected)
{
    const auto parse = [](const std::string& text) {
        double value = std::nan("");
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    };
    const double a = parse(found);
    const double b = parse(expected);
    return a == b || (std::isfinite(a - b) && std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b)));
}

/// Empty where the row holds.
std::string Mismatch(const CNodeMapRef& map, const Row& row)
{
    static const std::map<EInterfaceType, std::string> kTypes = {
        {intfIInteger, "int"},     {intfIFloat, "float"},   {intfIBoolean, "bool"},     {intfIEnumeration, "enum"},
        {intfICommand, "command"}, {intfIString, "string"}, {intfIRegister, "register"}};
    static const char* const kModes[] = {"NI", "NA", "WO", "RO", "RW"};

    INode* const node = map._GetNode(row.feature);
    if (!node)
        return "no such node";
    const auto type = kTypes.find(node->GetPrincipalInterfaceType());
    if (type == kTypes.end() || type->second != row.type)
        return "another type";
    try
    {
        if (const char* const mode = kModes[node->GetAccessMode()]; mode != row.access)
            return mode;
        if (row.value == "-")
            return {};
        const std::string value = dynamic_cast<IValue&>(*node).ToString();
        return value == row.value || (row.type == "float" && IsClose(value, row.value)) ? "" : '"' + value + '"';
    }
    catch (const GenICam::GenericException& failure)
    {
        return failure.what();
    }
}

class CChecker
{
public:
    void CheckFile(const fs::path& path)
    {
        m_file = path.filename().string();
        std::vector<Row> rows;
        size_t held = 0;
        const bool finished = Survives([&] {
            rows = ReadTable(fs::path(path).replace_extension(".tsv"));
            const std::string xml = ReadFile(path);
            CheckMemory(xml, "hash", CMemoryPort::Hash, rows, held);
            CheckMemory(xml, "ones", CMemoryPort::Ones, rows, held);
        });
        m_rows += rows.size();
        m_wrong += std::max<size_t>(rows.size() - held, finished ? 0 : 1);
    }

    bool Conclude() const
    {
        std::cout << m_rows << " rows, " << m_wrong << " wrong\n";
        return m_rows != 0 && m_wrong == 0;
    }

private:
    void CheckMemory(const std::string& xml, const std::string& memory, CMemoryPort::Pattern pattern,
                     const std::vector<Row>& rows, size_t& held) const
    {
        CMemoryPort port(pattern);
        CNodeMapRef map;
        map._LoadXMLFromString(xml);
        const NodeList_t nodes = Exercise::NodesOf(map);
        for (const INode* node : nodes)
            if (node->GetPrincipalInterfaceType() == intfIPort && IsDevicePort(xml, node->GetName()))
                map._Connect(&port, node->GetName());

        for (const Row& row : rows)
        {
            if (row.memory != memory)
                continue;
            if (const std::string found = Mismatch(map, row); found.empty())
                ++held;
            else
                std::cout << m_file << ": " << memory << ' ' << row.feature << ": expected " << row.type << ' '
                          << row.access << ' ' << row.value << ", found " << found << '\n';
        }
        for (INode* node : nodes)
            Exercise::Read(node);
    }

    template <class Work>
    bool Survives(Work work) const
    {
        try
        {
            work();
            return true;
        }
        catch (const GenICam::GenericException& failure)
        {
            std::cout << m_file << ": " << failure.what() << '\n';
        }
        catch (const std::exception& failure)
        {
            std::cout << m_file << ": " << failure.what() << '\n';
        }
        return false;
    }

    std::string m_file;
    size_t m_rows = 0;
    size_t m_wrong = 0;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: check_descriptions DIR\n";
        return 2;
    }

    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(argv[1], error))
        if (entry.path().extension() == ".xml")
            files.push_back(entry.path());
    if (error)
        std::cout << argv[1] << ": " << error.message() << '\n';
    std::sort(files.begin(), files.end());

    CChecker checker;
    for (const fs::path& file : files)
        checker.CheckFile(file);
    return checker.Conclude() ? 0 : 1;
}
