// Empty: the suites' shared precompiled header needs a target of its own to be built in.
