#!/usr/bin/env node
// Keeps a temporary folder for the demo servers of a test (see README.md, "Temporary folders").
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const USAGE = `usage: node folder-guard.js [--in DIR] [--prefix NAME]

Makes a new folder in DIR (the system's temporary folder by default) named NAME followed by six
characters, writes its path as a JSON text on the first line of standard output, and removes it with all it holds
when standard input closes or the process is told to end.
`;

// How long a watcher waits for the guard to remove the folder itself before it does.
const GUARD_WAIT_MS = 5000;

function removeFolder(folder) {
    try {
        fs.rmSync(folder, { recursive: true, force: true });
    } catch (e) {
        // Another remover took a part first; what is left is tried once more below.
    }
    if (fs.existsSync(folder)) {
        try {
            fs.rmSync(folder, { recursive: true, force: true });
        } catch (e) {
            process.stderr.write(`folder-guard: ${e.message}\n`);
        }
    }
    return !fs.existsSync(folder);
}

// Whether the process runs: a zombie, ended but not yet collected by its parent, does not.
function runs(pid) {
    try {
        const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
        return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) !== 'Z';
    } catch (e) {
        if (fs.existsSync('/proc/self'))
            return false;
    }
    try {
        process.kill(pid, 0);
        return true;
    } catch (e) {
        return e.code === 'EPERM';
    }
}

// The watcher: `node folder-guard.js --watch FOLDER --guard PID`, with the guard's standard input. When that
// closes, the test has gone or let the folder go; the guard removes the folder then, unless it went with the
// test, so the watcher waits for it to end first and removes what is left.
function watch(folder, guardPid) {
    const end = () => {
        const deadline = Date.now() + GUARD_WAIT_MS;
        const poll = () => {
            if (runs(guardPid) && Date.now() < deadline) {
                setTimeout(poll, 20);
                return;
            }
            removeFolder(folder);
            process.exit(0);
        };
        poll();
    };
    process.stdin.on('end', end);
    process.stdin.on('error', end);
    // Its session has no terminal to hang up; a hang-up of anything else is no reason to leave the folder.
    process.on('SIGHUP', () => {});
    process.stdin.resume();
}

// A test killed with its whole process tree (as ctest ends one that runs out of time) or with its process group
// takes the guard with it before it can remove the folder. The watcher is out of reach of both: a shell in a
// session of its own starts it in the background and ends at once, so it belongs to neither; it shares the
// guard's standard input, the test's pipe, which closes however the test ends. done is called once the shell
// has ended, the watcher being out of the test's tree from then on.
function startWatcher(folder, done) {
    const shell = spawn(
        '/bin/sh',
        // A background command of the shell reads /dev/null unless told otherwise: it gets the pipe through fd 3.
        ['-c', 'exec 3<&0; "$0" "$@" <&3 3<&- >/dev/null 2>&1 &', process.execPath, __filename,
            '--watch', folder, '--guard', String(process.pid)],
        { stdio: ['inherit', 'ignore', 'ignore'], detached: true });
    let called = false;
    const once = () => {
        if (!called) {
            called = true;
            done();
        }
    };
    shell.on('exit', once);
    // Without a shell the guard alone keeps the folder, as before.
    shell.on('error', (e) => {
        process.stderr.write(`folder-guard: no watcher: ${e.message}\n`);
        once();
    });
}

function main() {
    let parent = os.tmpdir();
    let prefix = 'vorel-demo-';
    let watched = null;
    let guardPid = 0;
    const args = process.argv.slice(2);
    for (let i = 0; i < args.length; ++i) {
        if (args[i] === '--in' && i + 1 < args.length)
            parent = args[++i];
        else if (args[i] === '--prefix' && i + 1 < args.length)
            prefix = args[++i];
        else if (args[i] === '--watch' && i + 1 < args.length)
            watched = args[++i];
        else if (args[i] === '--guard' && i + 1 < args.length)
            guardPid = Number(args[++i]);
        else {
            process.stderr.write(USAGE);
            process.exit(2);
        }
    }
    if (watched !== null) {
        watch(watched, guardPid);
        return;
    }
    const folder = fs.mkdtempSync(path.join(path.resolve(parent), prefix));
    // The folder is made here and removed here, so it exists only while this process runs, and this process
    // ends with the one that started it: that one holds the other end of the pipe on our standard input,
    // which closes however it ends, killed too. Its data outlives every server started in it, so a test can
    // stop a server and start another on the same data.
    const remove = () => {
        process.exit(removeFolder(folder) ? 0 : 1);
    };
    process.on('SIGTERM', remove);
    process.on('SIGINT', remove);
    process.on('SIGHUP', remove);
    process.stdin.on('end', remove);
    process.stdin.on('error', remove);
    // A starter gone before it read the line is the same sign.
    process.stdout.on('error', remove);
    process.stdin.resume();
    // The folder is named only once the watcher is out of the test's reach: nothing is written there before.
    // Written as a JSON text: a folder may hold a line break or end in a blank (TMPDIR is anyone's), and a
    // starter that read it cut there would take the folder beside it for its own.
    startWatcher(folder, () => process.stdout.write(`${JSON.stringify(folder)}\n`));
}

main();
