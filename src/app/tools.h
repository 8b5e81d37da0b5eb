// The command-line tools that run without a window: music dumps and the physics self-test.
#pragma once

// Each returns the process exit code. argv[0] is the tool's own argument (such as "--dump-opl").
int tools_dump_opl(int argc, char **argv);
int tools_dump_pcspk(int argc, char **argv);
int tools_selftest(int argc, char **argv);
