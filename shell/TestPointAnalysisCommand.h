// Tools > Test Points > Analysis (2642): the test-point analysis of the current design.
#pragma once

constexpr int kCmdToolsTestPointAnalysis = 2642;
void ToolsTestPointAnalysis();
void RegisterTestPointAnalysisCommand();
