#pragma once
// The converter's regular expressions: alternation, groups (up to nine captures), ., ^, $, word
// anchors < and >, bracket sets with ranges and POSIX class names, class escapes (\d, \W ...),
// greedy * + ? and counted repetition {n,m}. A backtracking matcher finds the leftmost match;
// the work of one match is bounded by a step budget, and a match over it counts as no match.
// Messages go to the converter log as "ERROR -> <text>".

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CAcrRegex {
public:
    struct Node;
    ~CAcrRegex();

    // Compiles an expression; null after logging why not.
    static std::unique_ptr<CAcrRegex> Compile(std::string_view text);

    // True when the expression matches somewhere in the text; fills the captures.
    bool Exec(std::string_view text);

    // Capture 0 is the whole match, 1 to 9 the groups; -1 for a group that took no part.
    int Start(int i) const { return (i >= 0 && i < 10) ? m_start[i] : -1; }
    int End(int i) const { return (i >= 0 && i < 10) ? m_end[i] : -1; }
    int Groups() const { return m_groups; }
    // The program size the compile counted (bytes of the node form).
    int Size() const { return m_size; }
    // Steps the last Exec took; true when it ran over the budget.
    std::uint64_t LastSteps() const { return m_steps; }
    bool LastOverBudget() const { return m_overBudget; }

    // Steps of one Exec before it gives up (over it: no match and one error line).
    static constexpr std::uint64_t kStepBudget = 2000000;

private:
    CAcrRegex();
    friend struct RegexMatcher;
    friend struct RegexParser;

    std::vector<Node> m_nodes;
    int m_root = -1;
    bool m_anchored = false;
    int m_groups = 0;
    int m_size = 0;
    int m_start[10];
    int m_end[10];
    std::uint64_t m_steps = 0;
    bool m_overBudget = false;
};

// The expression engine's classes: true when the character is in the class of the letter
// (a b c d g l p q s u w x; the upper-case letter is the complement).
bool AcrClassMatches(char letter, unsigned char c);
bool IsAcrClassLetter(char c);
