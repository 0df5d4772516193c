#!/usr/bin/env node
// Keeps a temporary folder for the demo servers of a test (see README.md, "Temporary folders").
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');

const USAGE = `usage: node folder-guard.js [--in DIR] [--prefix NAME]

Makes a new folder in DIR (the system's temporary folder by default) named NAME followed by six
characters, writes its path as the first line of standard output, and removes it with all it holds
when standard input closes or the process is told to end.
`;

function main() {
    let parent = os.tmpdir();
    let prefix = 'vorel-demo-';
    const args = process.argv.slice(2);
    for (let i = 0; i < args.length; ++i) {
        if (args[i] === '--in' && i + 1 < args.length)
            parent = args[++i];
        else if (args[i] === '--prefix' && i + 1 < args.length)
            prefix = args[++i];
        else {
            process.stderr.write(USAGE);
            process.exit(2);
        }
    }
    const folder = fs.mkdtempSync(path.join(path.resolve(parent), prefix));
    // The folder is made here and removed here, so it exists only while this process runs, and this process
    // ends with the one that started it: that one holds the other end of the pipe on our standard input,
    // which closes however it ends, killed too. Its data outlives every server started in it, so a test can
    // stop a server and start another on the same data.
    const remove = () => {
        fs.rmSync(folder, { recursive: true, force: true });
        process.exit(0);
    };
    process.on('SIGTERM', remove);
    process.on('SIGINT', remove);
    process.on('SIGHUP', remove);
    process.stdin.on('end', remove);
    process.stdin.on('error', remove);
    // A starter gone before it read the line is the same sign.
    process.stdout.on('error', remove);
    process.stdin.resume();
    process.stdout.write(`${folder}\n`);
}

main();
