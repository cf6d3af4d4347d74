/*
 * Compiles a regular expression into a tree of nodes and matches text against it by backtracking.
 * Compile runs the recursive-descent RegexParser, which appends nodes to m_nodes and links them by
 * index, then stores the root, a size estimate and whether the expression is anchored. Exec tries
 * start positions from left to right with a RegexMatcher, which walks the tree and passes "what
 * must follow" along as a continuation. Capture bounds, the step count and the over-budget flag
 * live in the CAcrRegex object, so an Exec overwrites the results of the one before.
 */
#include "io/convert/AcrRegex.h"

#include <bitset>
#include <cctype>
#include <cstring>

#include "io/convert/AcrFrontEnd.h"

// One tree node; op decides which of the other fields mean anything. Children are indices into
// m_nodes, not pointers, because the vector may move its elements while the parser is still adding
// to it.
struct CAcrRegex::Node {
    enum Op : std::uint8_t { Lit, Any, Set, Bol, Eol, Bow, Eow, Group, Alt, Cat, Rep };
    Op op = Lit;
    int group = 0;  // Group: capture number
    int min = 0, max = 0;  // Rep: max 0 = no maximum
    std::string text;  // Lit
    std::bitset<256> set;  // Set
    std::vector<int> kids;  // Group/Rep: one; Alt: branches; Cat: pieces
};

namespace {

using Node = CAcrRegex::Node;

constexpr int kMaxProgram = 32767;
// Limits nested Match calls. Continuations run inside the call that invoked them, so depth grows
// with the length of a matched sequence as well as with nested groups, and the stack needs a
// bound.
constexpr int kMaxDepth = 4000;
// Characters that end a run of ordinary text in ParseAtom. "]" and "}" are absent, so outside a
// bracket or a count they are plain literals.
constexpr std::string_view kSpecial = "^$.[()|?+*\\<>{";

bool IsRepeatChar(char c) { return c == '*' || c == '+' || c == '?' || c == '{'; }

struct ParseError {
    const char* text;
};

}  // namespace

// strchr also finds the terminating NUL, so c != 0 is needed to keep NUL from counting as a class
// letter.
bool IsAcrClassLetter(char c) { return std::strchr("abcdglpqsuwxABCDGLPQSUWX", c) != nullptr && c != 0; }

// An upper-case letter is the complement of its lower-case class: 'D' with '7' finds a digit and
// returns false. An unknown letter returns false before the inversion. The character is unsigned
// because the ctype functions are undefined for negative values.
bool AcrClassMatches(char letter, unsigned char c)
{
    const bool upper = letter >= 'A' && letter <= 'Z';
    const char l = static_cast<char>(upper ? letter - 'A' + 'a' : letter);
    bool in = false;
    switch (l) {
    case 'a':
        in = std::isalpha(c);
        break;
    case 'b':
        in = std::isspace(c) && c != '\r' && c != '\n';
        break;
    case 'c':
        in = std::iscntrl(c);
        break;
    case 'd':
        in = std::isdigit(c);
        break;
    case 'g':
        in = std::isprint(c);
        break;
    case 'l':
        in = std::islower(c);
        break;
    case 'p':
        in = std::isprint(c) || std::isspace(c);
        break;
    case 'q':
        in = std::ispunct(c);
        break;
    case 's':
        in = std::isspace(c);
        break;
    case 'u':
        in = std::isupper(c);
        break;
    case 'w':
        in = std::isalnum(c);
        break;
    case 'x':
        in = std::isxdigit(c);
        break;
    default:
        return false;
    }
    return upper ? !in : in;
}

// Parser state: i is the next unread character of s, and the grammar runs ParseAlt, ParseBranch,
// ParsePiece, ParseAtom, with "(" leading back to ParseAlt. Errors leave as ParseError and are
// caught in Compile.
struct RegexParser {
    CAcrRegex& re;
    std::string_view s;
    size_t i = 0;
    int size = 1;  // the magic byte

    // Returns the new node's index. It may reallocate m_nodes, so a reference to a node must not
    // be held across this call.
    int Add(Node n)
    {
        size += 5;
        re.m_nodes.push_back(std::move(n));
        return static_cast<int>(re.m_nodes.size()) - 1;
    }
    bool AtEnd() const { return i >= s.size(); }
    char Peek() const { return i < s.size() ? s[i] : '\0'; }

    // True when a match of node n must consume at least one character. An alternation needs this
    // of all its branches, a sequence of just one piece: "(a|b*)" has no guaranteed width, "ab*"
    // has.
    bool HasWidth(int n) const
    {
        const Node& x = re.m_nodes[n];
        switch (x.op) {
        case Node::Lit:
            return !x.text.empty();
        case Node::Any:
        case Node::Set:
            return true;
        case Node::Bol:
        case Node::Eol:
        case Node::Bow:
        case Node::Eow:
            return false;
        case Node::Group:
            return HasWidth(x.kids[0]);
        case Node::Rep:
            return x.min > 0 && HasWidth(x.kids[0]);
        case Node::Alt:
            for (int k : x.kids)
                if (!HasWidth(k))
                    return false;
            return !x.kids.empty();
        case Node::Cat:
            for (int k : x.kids)
                if (HasWidth(k))
                    return true;
            return false;
        }
        return false;
    }

    int ParseAlt()
    {
        Node alt;
        alt.op = Node::Alt;
        alt.kids.push_back(ParseBranch());
        while (Peek() == '|' && !AtEnd()) {
            ++i;
            alt.kids.push_back(ParseBranch());
        }
        // A lone branch is returned without an Alt around it. Compile relies on this: it looks for
        // a leading "^" in a root that is a Cat.
        if (alt.kids.size() == 1)
            return alt.kids[0];
        return Add(std::move(alt));
    }

    // Stops at "|", ")" or the end without consuming it; the caller decides whether that character
    // is legal there. An empty branch becomes a Cat without pieces, which matches the empty
    // string.
    int ParseBranch()
    {
        Node cat;
        cat.op = Node::Cat;
        bool first = true;
        while (!AtEnd() && Peek() != '|' && Peek() != ')') {
            cat.kids.push_back(ParsePiece(first));
            first = false;
        }
        return Add(std::move(cat));
    }

    int ParsePiece(bool first)
    {
        const int atom = ParseAtom(first);
        if (AtEnd() || !IsRepeatChar(Peek()))
            return atom;
        const char op = s[i++];
        int min = 0, max = 0;
        bool counted = false;
        if (op == '*') {
            min = 0;
        } else if (op == '+') {
            min = 1;
        } else if (op == '?') {
            min = 0;
            max = 1;
        } else {
            ParseCount(min, max);
            // Counts that equal "*", "+" or "?" ({0,}, {1,} and {0,1}) add nothing extra to the
            // size estimate.
            counted = !((min == 0 && max == 0) || (min == 1 && max == 0) || (min == 0 && max == 1));
        }
        // An unbounded or counted loop over something that can be empty could iterate without
        // advancing, so it is refused: "(a*)+" fails here. "(a*)?" passes because it runs its
        // operand at most once.
        if (!(op == '?' || (op == '{' && min == 0 && max == 1)) && !HasWidth(atom))
            throw ParseError{"*+ operand could be empty"};
        if (!AtEnd() && IsRepeatChar(Peek()))
            throw ParseError{"nested *?+"};
        Node rep;
        rep.op = Node::Rep;
        rep.min = min;
        rep.max = max;
        rep.kids.push_back(atom);
        if (counted)
            size += 6;
        return Add(std::move(rep));
    }

    // After "{": digits, at most one comma, backslashes ignored, then "}".
    void ParseCount(int& min, int& max)
    {
        // -1 means that no digit was seen on that side of the comma.
        long a = -1, b = -1;
        bool comma = false;
        for (;;) {
            if (AtEnd())
                throw ParseError{"unmatched {}"};
            const char c = s[i++];
            if (c == '}')
                break;
            if (c == '\\')
                continue;
            if (c == ',' && !comma) {
                comma = true;
                continue;
            }
            if (c < '0' || c > '9')
                throw ParseError{"unmatched {}"};
            long& v = comma ? b : a;
            v = (v < 0 ? 0 : v) * 10 + (c - '0');
            // Checked after each digit, so v is at most 100000 before the next multiplication and
            // cannot overflow.
            if (v > 100000)
                throw ParseError{"regexp too big"};
        }
        const long lo = a < 0 ? 0 : a;
        // {3} gives 3 to 3, {3,} gives 3 and 0 (no maximum), {,5} gives 0 to 5. Because 0 stands
        // for no maximum, the range check below must skip it; {5,3} is refused.
        long hi = comma ? (b < 0 ? 0 : b) : lo;
        if (hi != 0 && hi < lo)
            throw ParseError{"invalid {} range"};
        min = static_cast<int>(lo);
        max = static_cast<int>(hi);
    }

    // Size estimate: the characters plus 1, plus the 5 that Add counts, so "abc" costs 9.
    int Literal(std::string text)
    {
        size += static_cast<int>(text.size()) + 1;
        Node n;
        n.op = Node::Lit;
        n.text = std::move(text);
        return Add(std::move(n));
    }

    int ClassNode(char letter)
    {
        Node n;
        n.op = Node::Set;
        // Starts at 1, so a class does not match NUL, not even a complemented one.
        for (int c = 1; c < 256; ++c)
            n.set[c] = AcrClassMatches(letter, static_cast<unsigned char>(c));
        size += static_cast<int>(n.set.count()) + 1;
        return Add(std::move(n));
    }

    // Needs at least one unread character, which the loop in ParseBranch guarantees. The flag
    // first is true for the first piece of a branch and matters only to "^".
    int ParseAtom(bool first)
    {
        const char c = s[i];
        switch (c) {
        case '(': {
            ++i;
            // The number is taken before the body is parsed, so groups count by their opening
            // parenthesis: in "((a)b)" the outer group has the lower number. Exec keeps slots 0 to
            // 9, with 0 for the whole match, hence the limit of nine.
            if (++re.m_groups > 9)
                throw ParseError{"too many ()"};
            const int group = re.m_groups;
            const int body = ParseAlt();
            if (AtEnd() || Peek() != ')')
                throw ParseError{"unmatched ()"};
            ++i;
            Node n;
            n.op = Node::Group;
            n.group = group;
            n.kids.push_back(body);
            size += 5;
            return Add(std::move(n));
        }
        case '^':
            ++i;
            // An anchor only at the start of a branch, including a branch inside a group; in "a^b"
            // it is a literal character.
            if (first) {
                Node n;
                n.op = Node::Bol;
                return Add(std::move(n));
            }
            return Literal("^");
        case '$': {
            ++i;
            Node n;
            n.op = Node::Eol;
            return Add(std::move(n));
        }
        case '.': {
            ++i;
            Node n;
            n.op = Node::Any;
            return Add(std::move(n));
        }
        case '<':
        case '>': {
            ++i;
            Node n;
            n.op = c == '<' ? Node::Bow : Node::Eow;
            return Add(std::move(n));
        }
        case '[':
            ++i;
            return ParseBracket();
        case '*':
        case '+':
        case '?':
        case '{':
            throw ParseError{"?+* follows nothing"};
        case '\\': {
            ++i;
            if (AtEnd()) {
                // A trailing backslash stands for any one character; nothing after it is read.
                Node n;
                n.op = Node::Any;
                return Add(std::move(n));
            }
            // Class letters become sets and anything else stands for itself. There are no control
            // escapes: "\n" matches the letter n.
            const char e = s[i++];
            if (IsAcrClassLetter(e))
                return ClassNode(e);
            return Literal(std::string(1, e));
        }
        default:
            break;
        }
        // A run of ordinary characters; before a repetition its last character stands alone.
        size_t j = i;
        while (j < s.size() && kSpecial.find(s[j]) == std::string_view::npos)
            ++j;
        if (j == i)
            ++j;  // ")" or "|" never get here; any other single character is literal
        // For "abc*" this returns "ab" and leaves "c" for the next call, so the star applies to
        // "c" alone.
        if (j - i > 1 && j < s.size() && IsRepeatChar(s[j]))
            --j;
        std::string text(s.substr(i, j - i));
        i = j;
        return Literal(std::move(text));
    }

    // Entered with i just past "[". Bits are gathered first and the negation is applied once at
    // the end, so it also covers classes and ranges.
    int ParseBracket()
    {
        Node n;
        n.op = Node::Set;
        bool negate = false;
        if (Peek() == '^' && !AtEnd()) {
            negate = true;
            ++i;
        }
        // A "]" or "-" in first place, also after "^", is a member and not a terminator or range
        // sign: "[]a]" holds "]" and "a".
        if (!AtEnd() && (Peek() == ']' || Peek() == '-'))
            n.set[static_cast<unsigned char>(s[i++])] = true;
        static const struct {
            const char* name;
            char letter;
        } kPosix[] = {{"[:alnum:]", 'w'}, {"[:alpha:]", 'a'}, {"[:blank:]", 'b'}, {"[:cntrl:]", 'c'},
                      {"[:digit:]", 'd'}, {"[:graph:]", 'g'}, {"[:lower:]", 'l'}, {"[:print:]", 'p'},
                      {"[:punct:]", 'q'}, {"[:space:]", 's'}, {"[:upper:]", 'u'}, {"[:xdigit:]", 'x'}};
        auto addClass = [&n](char letter) {
            for (int c = 1; c < 256; ++c)
                if (AcrClassMatches(letter, static_cast<unsigned char>(c)))
                    n.set[c] = true;
        };
        for (;;) {
            if (AtEnd())
                throw ParseError{"unmatched []"};
            const char c = s[i];
            if (c == ']') {
                ++i;
                break;
            }
            if (c == '[' && i + 1 < s.size() && s[i + 1] == '.')
                throw ParseError{"collating symbols are not implemented"};
            if (c == '[' && i + 1 < s.size() && s[i + 1] == '=')
                throw ParseError{"equivalence class expressions are not implemented"};
            if (c == '[' && i + 1 < s.size() && s[i + 1] == ':') {
                bool found = false;
                // If no name matches, control falls through and the "[" is taken as an ordinary
                // member.
                for (const auto& p : kPosix) {
                    const size_t len = std::strlen(p.name);
                    if (s.substr(i, len) == p.name) {
                        addClass(p.letter);
                        i += len;
                        found = true;
                        break;
                    }
                }
                if (found)
                    continue;
            }
            // Inside brackets a letter that names no class is an error, unlike outside; other
            // characters such as "\]" are added literally.
            if (c == '\\') {
                ++i;
                if (AtEnd())
                    throw ParseError{"unexpected escape in range"};
                const char e = s[i++];
                if (IsAcrClassLetter(e))
                    addClass(e);
                else if (std::isalpha(static_cast<unsigned char>(e)))
                    throw ParseError{"unexpected escape in range"};
                else
                    n.set[static_cast<unsigned char>(e)] = true;
                continue;
            }
            ++i;
            // A "-" directly before "]" is not a range sign, so "[a-]" holds "a" and "-".
            if (Peek() == '-' && i + 1 < s.size() && s[i + 1] != ']') {
                const unsigned char lo = static_cast<unsigned char>(c);
                const unsigned char hi = static_cast<unsigned char>(s[i + 1]);
                if (hi < lo)
                    throw ParseError{"invalid [] range"};
                // x is an int because an unsigned char could never exceed a hi of 255 and the loop
                // would not end.
                for (int x = lo; x <= hi; ++x)
                    n.set[x] = true;
                i += 2;
                continue;
            }
            n.set[static_cast<unsigned char>(c)] = true;
        }
        if (negate) {
            n.set.flip();
        }
        // Must follow the flip, which turns the NUL bit on: "[^a]" goes from 1 bit to 255, then to
        // 254.
        n.set[0] = false;
        size += static_cast<int>(n.set.count()) + 1;
        return Add(std::move(n));
    }
};

// A continuation: what must match after a node, called with the position reached.
struct Cont {
    // A plain function pointer and context, so passing one allocates nothing. It does not own ctx.
    bool (*fn)(const void*, int);
    const void* ctx;
    bool operator()(int p) const { return fn(ctx, p); }
};
// Wraps a callable without copying it. f must outlive the returned Cont, which is why callers pass
// named local lambdas that stay alive until Match returns.
template <class F>
Cont MakeCont(const F& f)
{
    return {[](const void* c, int p) { return (*static_cast<const F*>(c))(p); }, &f};
}

struct RegexMatcher {
    CAcrRegex& re;
    std::string_view t;
    int depth = 0;

    static bool IsWord(unsigned char c) { return std::isalnum(c) != 0; }

    // Charges one unit of work. Once the budget or depth limit is hit, the flag stays set for the
    // rest of this Exec, so pending alternatives fail quickly and the recursion unwinds.
    bool Step()
    {
        if (re.m_overBudget)
            return false;
        if (++re.m_steps > CAcrRegex::kStepBudget || depth > kMaxDepth) {
            re.m_overBudget = true;
            return false;
        }
        return true;
    }

    // Matches one character at p for a single-character node.
    bool One(const Node& n, int p) const
    {
        if (p >= static_cast<int>(t.size()))
            return false;
        const unsigned char c = static_cast<unsigned char>(t[p]);
        switch (n.op) {
        case Node::Any:
            return true;
        case Node::Set:
            return n.set[c];
        case Node::Lit:
            return static_cast<unsigned char>(n.text[0]) == c;
        default:
            return false;
        }
    }
    // Tells Match that the body can be tested with One, which reads text[0] and so needs a literal
    // of exactly one character.
    bool IsSingle(const Node& n) const
    {
        return n.op == Node::Any || n.op == Node::Set || (n.op == Node::Lit && n.text.size() == 1);
    }

    // Matches node idx at p and calls k with the position reached. True means that the rest of the
    // expression matched too; on false the caller tries its next choice. k may be called several
    // times with different positions.
    bool Match(int idx, int p, const Cont& k)
    {
        if (!Step())
            return false;
        struct Depth {
            int& d;
            explicit Depth(int& x) : d(x) { ++d; }
            ~Depth() { --d; }
        } guard(depth);
        const Node& n = re.m_nodes[idx];
        const int len = static_cast<int>(t.size());
        switch (n.op) {
        case Node::Lit:
            // p is clamped because string_view::substr throws when the start lies past the end.
            if (t.substr(std::min(p, len)).substr(0, n.text.size()) != n.text)
                return false;
            return k(p + static_cast<int>(n.text.size()));
        case Node::Any:
        case Node::Set:
            return One(n, p) && k(p + 1);
        case Node::Bol:
            return p == 0 && k(p);
        case Node::Eol:
            return p == len && k(p);
        case Node::Bow:
            return p < len && IsWord(t[p]) && (p == 0 || !IsWord(t[p - 1])) && k(p);
        case Node::Eow:
            return p > 0 && IsWord(t[p - 1]) && (p == len || !IsWord(t[p])) && k(p);
        case Node::Group: {
            const int g = n.group;
            auto after = [&](int q) {
                // Bounds are set before k runs, so in a repeated group the last iteration wins:
                // "(a|b)+" on "ab" leaves 1 to 2. When k fails, the old bounds return, so an
                // abandoned path leaves no trace.
                const int os = re.m_start[g], oe = re.m_end[g];
                re.m_start[g] = p;
                re.m_end[g] = q;
                if (k(q))
                    return true;
                re.m_start[g] = os;
                re.m_end[g] = oe;
                return false;
            };
            return Match(n.kids[0], p, MakeCont(after));
        }
        case Node::Alt:
            // The first branch that lets the rest succeed wins, not the longest: "a|ab" on "ab"
            // matches just "a".
            for (int b : n.kids) {
                if (Match(b, p, k))
                    return true;
                if (re.m_overBudget)
                    return false;
            }
            return false;
        case Node::Cat:
            return Seq(n, 0, p, k);
        case Node::Rep: {
            const Node& body = re.m_nodes[n.kids[0]];
            // Single characters are counted in a loop instead of by recursion, so a long run uses
            // no depth. The count is then given back one by one: "a*ab" on "aaab" takes 3, fails,
            // and succeeds with 2.
            if (IsSingle(body)) {
                int count = 0;
                while ((n.max == 0 || count < n.max) && One(body, p + count))
                    ++count;
                for (; count >= n.min; --count) {
                    if (k(p + count))
                        return true;
                    // Giving back a character costs a step as well, so long retreats also count
                    // against the budget.
                    if (!Step())
                        return false;
                }
                return false;
            }
            return Repeat(n, 0, p, k);
        }
        }
        return false;
    }

    // Matches piece i and continues with the pieces after it; once none is left, control passes to
    // k.
    bool Seq(const Node& cat, size_t i, int p, const Cont& k)
    {
        if (i == cat.kids.size())
            return k(p);
        auto next = [&](int q) { return Seq(cat, i + 1, q, k); };
        return Match(cat.kids[i], p, MakeCont(next));
    }

    // Most repetitions first; an iteration that consumes nothing ends the loop.
    bool Repeat(const Node& n, int count, int p, const Cont& k)
    {
        if (!Step())
            return false;
        if (n.max == 0 || count < n.max) {
            // q != p rejects an iteration that did not advance, which would otherwise recurse
            // without end.
            auto again = [&](int q) { return q != p && Repeat(n, count + 1, q, k); };
            if (Match(n.kids[0], p, MakeCont(again)))
                return true;
            if (re.m_overBudget)
                return false;
        }
        // Reached when one more iteration is not allowed or did not lead to a match: settle for
        // count iterations if that meets the minimum.
        return count >= n.min && k(p);
    }
};

// Defined here because Node is a complete type only in this file, and destroying the node vector
// needs the complete type.
CAcrRegex::CAcrRegex() = default;
CAcrRegex::~CAcrRegex() = default;

// Returns null after logging the reason when the text is malformed or too large; the partly built
// object is freed on that path.
std::unique_ptr<CAcrRegex> CAcrRegex::Compile(std::string_view text)
{
    std::unique_ptr<CAcrRegex> re(new CAcrRegex);
    RegexParser parser{*re, text};
    try {
        re->m_root = parser.ParseAlt();
        // ParseAlt stops at a ")" that no open group claims, so unread text here means an
        // unbalanced parenthesis.
        if (!parser.AtEnd())
            throw ParseError{"unmatched ()"};  // a stray ")"
        if (parser.size >= kMaxProgram)
            throw ParseError{"regexp too big"};
    } catch (const ParseError& e) {
        AcrLogError(e.text);
        return nullptr;
    }
    re->m_size = parser.size;
    const Node& root = re->m_nodes[re->m_root];
    // Lets Exec try position 0 alone. "^a|b" has an Alt root and stays unanchored, since "b" may
    // match anywhere. A missed case costs time but not correctness, because Bol itself tests for
    // position 0.
    re->m_anchored = root.op == Node::Cat && !root.kids.empty() && re->m_nodes[root.kids[0]].op == Node::Bol;
    return re;
}

// Finds the leftmost match. On success slot 0 holds the whole match and the others the groups, as
// start and one-past-end; a group that took no part stays -1. The step budget is shared by all
// start positions.
bool CAcrRegex::Exec(std::string_view text)
{
    m_steps = 0;
    m_overBudget = false;
    RegexMatcher m{*this, text};
    const int len = static_cast<int>(text.size());
    const int last = m_anchored ? 0 : len;
    // Runs up to and including the end of the text, so "$" or an empty expression can match there,
    // even in empty text.
    for (int from = 0; from <= last; ++from) {
        for (int g = 0; g < 10; ++g)
            m_start[g] = m_end[g] = -1;
        int endAt = -1;
        auto done = [&endAt](int q) {
            endAt = q;
            return true;
        };
        if (m.Match(m_root, from, MakeCont(done))) {
            m_start[0] = from;
            m_end[0] = endAt;
            return true;
        }
        // Giving up returns false like an ordinary mismatch; the log line is what tells them apart
        // for the user.
        if (m_overBudget) {
            AcrLogError("expression too costly to match: taken as no match");
            for (int g = 0; g < 10; ++g)
                m_start[g] = m_end[g] = -1;
            return false;
        }
    }
    return false;
}
