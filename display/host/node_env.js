// Under node the programs see the shell's environment and its file mode
// mask, as natively.
Module['preRun'] = (Module['preRun'] || []).concat([() => Object.assign(ENV, process.env)]);
Module['onRuntimeInitialized'] = () => Module['_umask'](process.umask());
