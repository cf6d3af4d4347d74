// Gerber files write macro parameters as whole arithmetic expressions ($1-$2/2-$3, parentheses,
// 'x' for multiplication, the usual precedence), while a macro statement holds one operator per
// parameter. A longer expression becomes a chain of one-operator variable statements into
// variables that the macro does not use, so the stored macro evaluates to the file's value and
// writes back in the usual form.
#include <string>
#include <string_view>
#include <vector>

#include "apertures/ApMacro.h"
#include "apertures/ApNumText.h"
#include "appsvc/LogList.h"

namespace {

struct Node {
    std::string leaf;  // operand text when op is 0
    char op = 0;
    int left = -1;
    int right = -1;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Recursive descent over an expression without blanks: '>' below + and -, below x and /, below
// unary signs. Nesting is bounded so that hostile input cannot exhaust the stack.
class ExpressionTree {
public:
    explicit ExpressionTree(std::string_view text) : m_text(text) {}

    // False when the text is not one whole expression.
    bool Parse()
    {
        m_root = Binary(0);
        return m_ok && m_root >= 0 && m_pos == m_text.size();
    }
    const std::vector<Node>& Nodes() const { return m_nodes; }
    int Root() const { return m_root; }
    // Operations a single parameter cannot hold beyond its one operator.
    bool NeedsRewrite() const { return m_operations > 1 || m_parenthesis || m_lowerX; }

private:
    static constexpr int kMaxDepth = 64;

    int Add(Node n)
    {
        m_nodes.push_back(std::move(n));
        return static_cast<int>(m_nodes.size()) - 1;
    }
    bool At(std::string_view ops) const { return m_pos < m_text.size() && ops.find(m_text[m_pos]) != ops.npos; }

    int Binary(int level)
    {
        if (level == 3)
            return Unary();
        static constexpr std::string_view kLevels[3] = {">", "+-", "xX/"};
        int left = Binary(level + 1);
        while (m_ok && left >= 0 && At(kLevels[level])) {
            char op = m_text[m_pos++];
            if (op == 'x') {
                op = 'X';
                m_lowerX = true;
            }
            const int right = Binary(level + 1);
            if (right < 0)
                return Fail();
            ++m_operations;
            left = Add({{}, op, left, right});
        }
        return left;
    }

    int Unary()
    {
        if (++m_depth > kMaxDepth)
            return Fail();
        int result;
        if (At("+")) {
            ++m_pos;
            result = Unary();
        } else if (At("-")) {
            ++m_pos;
            result = Unary();
            if (result >= 0)
                result = Negate(result);
        } else {
            result = Primary();
        }
        --m_depth;
        return result;
    }

    // A negative number stays one operand; anything else is 0 minus it.
    int Negate(int operand)
    {
        Node& n = m_nodes[operand];
        if (n.op == 0 && !n.leaf.empty() && n.leaf[0] != '$') {
            n.leaf = n.leaf[0] == '-' ? n.leaf.substr(1) : "-" + n.leaf;
            return operand;
        }
        ++m_operations;
        const int zero = Add({"0", 0, -1, -1});
        return Add({{}, '-', zero, operand});
    }

    int Primary()
    {
        if (At("(")) {
            m_parenthesis = true;
            ++m_pos;
            const int inner = Binary(0);
            if (inner < 0 || !At(")"))
                return Fail();
            ++m_pos;
            return inner;
        }
        const size_t start = m_pos;
        if (At("$")) {
            ++m_pos;
            while (m_pos < m_text.size() && IsDigit(m_text[m_pos]))
                ++m_pos;
            if (m_pos == start + 1)
                return Fail();
            return Add({std::string(m_text.substr(start, m_pos - start)), 0, -1, -1});
        }
        bool digits = false;
        while (m_pos < m_text.size() && (IsDigit(m_text[m_pos]) || m_text[m_pos] == '.')) {
            digits = true;
            ++m_pos;
        }
        if (!digits)
            return Fail();
        // An exponent: E, an optional sign, digits.
        if (At("Ee")) {
            size_t p = m_pos + 1;
            if (p < m_text.size() && (m_text[p] == '+' || m_text[p] == '-'))
                ++p;
            if (p < m_text.size() && IsDigit(m_text[p])) {
                while (p < m_text.size() && IsDigit(m_text[p]))
                    ++p;
                m_pos = p;
            }
        }
        return Add({std::string(m_text.substr(start, m_pos - start)), 0, -1, -1});
    }

    int Fail()
    {
        m_ok = false;
        return -1;
    }

    std::string_view m_text;
    std::vector<Node> m_nodes;
    size_t m_pos = 0;
    int m_root = -1;
    int m_depth = 0;
    int m_operations = 0;
    bool m_ok = true;
    bool m_parenthesis = false;
    bool m_lowerX = false;
};

// Writes the tree as variable statements into free variables; the root stays "left op right".
class ChainWriter {
public:
    ChainWriter(const std::vector<Node>& nodes, std::vector<int>& freeVars, std::vector<std::string>& out)
        : m_nodes(nodes), m_free(freeVars), m_out(out)
    {}

    // The parameter text of the root; false when the free variables run out.
    bool Write(int root, std::string& text)
    {
        const Node& n = m_nodes[root];
        if (n.op == 0) {
            text = n.leaf;
            return true;
        }
        std::string left, right;
        if (!Operand(n.left, left) || !Operand(n.right, right))
            return false;
        text = left + n.op + right;
        return true;
    }

private:
    bool Operand(int index, std::string& text)
    {
        const Node& n = m_nodes[index];
        if (n.op == 0) {
            text = n.leaf;
            return true;
        }
        std::string inner;
        if (!Write(index, inner) || m_free.empty())
            return false;
        text = "$" + std::to_string(m_free.back());
        m_free.pop_back();
        m_out.push_back(text + "=" + inner);
        return true;
    }

    const std::vector<Node>& m_nodes;
    std::vector<int>& m_free;
    std::vector<std::string>& m_out;
};

std::string RemoveBlanks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '*')
            out += c;
    return out;
}

// The statement's parameters (fields between commas, as written).
std::vector<std::string_view> Fields(std::string_view statement)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = statement.find(',', start);
        fields.push_back(statement.substr(start, comma == statement.npos ? statement.npos : comma - start));
        if (comma == statement.npos)
            return fields;
        start = comma + 1;
    }
}

bool IsCommentStatement(std::string_view statement)
{
    const std::string_view first = apnum::TrimView(statement.substr(0, statement.find(',')));
    if (first.empty() || first[0] == '$')
        return false;
    long long code = -1;
    return apnum::ReadInt(first, code) > 0 && code == 0;
}

// Variables ($1-$30) named anywhere in the statements, comments included.
std::vector<bool> UsedVariables(const std::vector<std::string>& statements)
{
    std::vector<bool> used(kMacroVarCount + 1, false);
    for (const std::string& s : statements)
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] != '$')
                continue;
            long long n = 0;
            if (apnum::ReadInt(std::string_view(s).substr(i + 1), n) > 0 && n >= 1 && n <= kMacroVarCount)
                used[static_cast<size_t>(n)] = true;
        }
    return used;
}

std::string ClipText(std::string_view s)
{
    return s.size() > 80 ? std::string(s.substr(0, 80)) + "..." : std::string(s);
}

}  // namespace

std::vector<std::string> RewriteMacroBody(const std::vector<std::string>& statements, std::string_view macroName)
{
    const std::vector<bool> used = UsedVariables(statements);
    std::vector<std::string> out;
    out.reserve(statements.size());
    for (const std::string& statement : statements) {
        if (IsCommentStatement(statement)) {
            out.push_back(statement);
            continue;
        }
        // Free variables, the lowest last so that the highest are taken first.
        std::vector<int> freeVars;
        for (int v = 1; v <= kMacroVarCount; ++v)
            if (!used[static_cast<size_t>(v)])
                freeVars.push_back(v);
        std::vector<std::string> chain;
        std::string rebuilt;
        bool rewritten = false;
        bool refused = false;
        const std::vector<std::string_view> fields = Fields(statement);
        for (size_t k = 0; k < fields.size() && !refused; ++k) {
            std::string field = RemoveBlanks(fields[k]);
            std::string assign;
            if (const size_t eq = field.find('='); eq != std::string::npos) {
                assign = field.substr(0, eq + 1);
                field.erase(0, eq + 1);
            }
            ExpressionTree tree(field);
            std::string text;
            if (tree.Parse() && tree.NeedsRewrite()) {
                ChainWriter writer(tree.Nodes(), freeVars, chain);
                if (!writer.Write(tree.Root(), text)) {
                    refused = true;
                    break;
                }
                rewritten = true;
                text = assign + text;
            } else {
                text = std::string(fields[k]);  // as written: the statement reader judges it
            }
            rebuilt += (k ? "," : "") + text;
        }
        if (refused) {
            AddLogLine("Aperture macro \"" + ClipText(macroName) + "\": statement \"" + ClipText(statement) +
                           "\" needs more variables than the macro leaves free; statement refused.",
                       LOG_WARNING);
            continue;
        }
        if (!rewritten) {
            out.push_back(statement);
            continue;
        }
        out.insert(out.end(), chain.begin(), chain.end());
        out.push_back(std::move(rebuilt));
    }
    return out;
}
