#!/usr/bin/env node
// Local server of the VorelRetail protocol: the token handshake, the keep-alive and the JSON
// actions posted to "/tr", over collections of sample data kept per domain in JSON files.
'use strict';

// Date-time texts of the records carry no offset. Read as UTC, a text's day is the day written in it,
// whatever the machine's zone ("$toDate" and "$dateToString" in the sales pipeline rely on this).
process.env.TZ = 'UTC';

const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const vm = require('vm');
const mingo = loadMingo();

// mingo's one-file build loads in a tenth of the time its 300 modules take (about 20 ms against 250),
// which every test that starts a server pays; the modules remain the way when the build is missing.
function loadMingo() {
    const bundle = path.join(__dirname, 'node_modules', 'mingo', 'dist', 'mingo.min.js');
    let source;
    try {
        source = fs.readFileSync(bundle, 'utf8');
    } catch (error) {
        return require('mingo');
    }
    return vm.runInThisContext(`(function () {\n${source}\nreturn mingo;\n})()`, { filename: bundle });
}

const DEFAULT_DIGEST_KEY = 'Vr9k#Lp2Qz';
// Shared with the client: which pre-token characters form the challenge, which digest characters
// form the response.
const CHALLENGE_POSITIONS = [0, 2, 5, 7, 11, 13, 17, 19, 23, 29, 31];
const RESPONSE_POSITIONS = [3, 10, 17, 24, 31, 38, 45, 52, 59, 66, 73, 80, 87, 94, 95];
const OPERATORS = ['$eq', '$ne', '$gt', '$gte', '$lt', '$lte', '$in', '$nin', '$regex', 'i$regex', '$between', '$match'];
const MAX_BODY_BYTES = 32 * 1024 * 1024;
const DOMAIN_PATTERN = /^[A-Za-z0-9_-]{1,40}$/;
// The sample users' passwords; their digests are made at seeding with the configured key, so the
// sample files hold no password in any form.
const SAMPLE_PASSWORDS = {
    admin: 'admin123',
    kassir: 'kassa1',
    starshiy: 'kassa2',
    prodavec: 'prod1',
    uvolen: 'old1',
};

const USAGE = `Usage: node tools/demo-server [options]

  --port N            port on 127.0.0.1 (default 3332; 0 picks a free one)
  --kind KIND         cash or retail (default retail): CashServer or RetailServer
  --app-id TEXT       the "Server-Application-Id" header as given
  --no-gzip           do not announce gzip in "Supported-Features"
  --gzip-answers M    auto (gzip when the request was), always or never (default auto)
  --old-server        answer the GET with a short pre-token, as an old server does
  --refuse-put        refuse the token PUT with 401
  --status TEXT       put TEXT as "Status" into every action answer
  --object-answers    answer "find" with "Data" as an object instead of an array
  --delay MS          answer every action MS milliseconds late
  --put-delay MS      answer every token PUT MS milliseconds late
  --data DIR          folder of the collections (default: var/ beside this file)
  --reset             seed the collections again from the sample data
  --fixtures DIR      when a domain is seeded, take the collections found in DIR
                      (<Collection>.json) in place of the sample ones
  --answers FILE      answer "find" and "pipeline" of the collections named in FILE
                      (a JSON object: collection -> "Data" to send) with that data
  --digest-key KEY    key of the password digests (default: the program's built-in key)
  --config FILE       read the key from "Storage"/"DigestKey" of a VorelRetail.conf
  --record FILE       append every handshake step and action received to FILE,
                      one JSON object a line (test use: it holds tokens)
  --test-hooks        accept the action "testAnswer", which answers with the given raw body,
                      and the control paths under /_test/faults
  --fault JSON        arm one fault rule (see README.md); may be given several times
  --quiet             no line per request
  --end-with-stdin    end when standard input closes (given a pipe by the process that
                      starts it, the server goes when that process goes)
  --leftover-folder DIR
                      with --end-with-stdin: the starter's folder that holds --data,
                      removed when the server ends because standard input closed
  --help              this text
`;

function parseArgs(argv) {
    const options = {
        port: 3332,
        kind: 'retail',
        appId: null,
        gzip: true,
        gzipAnswers: 'auto',
        oldServer: false,
        refusePut: false,
        status: null,
        objectAnswers: false,
        delay: 0,
        putDelay: 0,
        dataDir: path.join(__dirname, 'var'),
        reset: false,
        fixtures: null,
        answers: null,
        digestKey: null,
        config: null,
        record: null,
        testHooks: false,
        faults: [],
        quiet: false,
        endWithStdin: false,
        leftoverFolder: null,
    };
    const value = (i) => {
        if (i + 1 >= argv.length)
            throw new Error(`${argv[i]} needs a value`);
        return argv[i + 1];
    };
    const number = (i) => {
        const n = Number(value(i));
        if (!Number.isInteger(n) || n < 0)
            throw new Error(`${argv[i]} needs a whole number`);
        return n;
    };
    for (let i = 0; i < argv.length; ++i) {
        switch (argv[i]) {
        case '--port': options.port = number(i); ++i; break;
        case '--kind':
            options.kind = value(i).toLowerCase(); ++i;
            if (!['cash', 'retail'].includes(options.kind))
                throw new Error('--kind is cash or retail');
            break;
        case '--app-id': options.appId = value(i); ++i; break;
        case '--no-gzip': options.gzip = false; break;
        case '--gzip-answers':
            options.gzipAnswers = value(i); ++i;
            if (!['auto', 'always', 'never'].includes(options.gzipAnswers))
                throw new Error('--gzip-answers is auto, always or never');
            break;
        case '--old-server': options.oldServer = true; break;
        case '--refuse-put': options.refusePut = true; break;
        case '--status': options.status = value(i); ++i; break;
        case '--object-answers': options.objectAnswers = true; break;
        case '--delay': options.delay = number(i); ++i; break;
        case '--put-delay': options.putDelay = number(i); ++i; break;
        case '--data': options.dataDir = path.resolve(value(i)); ++i; break;
        case '--reset': options.reset = true; break;
        case '--fixtures': options.fixtures = path.resolve(value(i)); ++i; break;
        case '--answers': options.answers = path.resolve(value(i)); ++i; break;
        case '--digest-key': options.digestKey = value(i); ++i; break;
        case '--config': options.config = path.resolve(value(i)); ++i; break;
        case '--record': options.record = path.resolve(value(i)); ++i; break;
        case '--test-hooks': options.testHooks = true; break;
        case '--fault': options.faults.push(faultRule(parseJsonOption(argv[i], value(i)))); ++i; break;
        case '--quiet': options.quiet = true; break;
        case '--end-with-stdin': options.endWithStdin = true; break;
        case '--leftover-folder': options.leftoverFolder = path.resolve(value(i)); ++i; break;
        case '--help': case '-h': process.stdout.write(USAGE); process.exit(0); break;
        default: throw new Error(`unknown option ${argv[i]}`);
        }
    }
    if (options.port > 65535)
        throw new Error('--port is at most 65535');
    if (options.leftoverFolder) {
        if (!options.endWithStdin)
            throw new Error('--leftover-folder needs --end-with-stdin');
        // Only a folder that holds this server's own data is ever removed: a wrong path takes nothing else with it.
        const inside = path.relative(options.leftoverFolder, options.dataDir);
        if (inside === '' || inside.startsWith('..') || path.isAbsolute(inside))
            throw new Error('--leftover-folder must hold the --data folder');
    }
    return options;
}

function digestKeyOf(options) {
    if (options.digestKey)
        return options.digestKey;
    if (options.config) {
        const config = JSON.parse(fs.readFileSync(options.config, 'utf8'));
        const key = config && config.Storage && config.Storage.DigestKey;
        if (typeof key === 'string' && key.length > 0)
            return key;
    }
    return DEFAULT_DIGEST_KEY;
}

const md5Hex = (text) => crypto.createHash('md5').update(Buffer.from(text, 'utf8')).digest('hex');
const keyedDigest = (key, message) =>
    md5Hex(message + key) + md5Hex(md5Hex(message) + md5Hex(key)) + md5Hex(key + message);

function challengeResponse(preToken) {
    const challenge = CHALLENGE_POSITIONS.map((p) => preToken[p]).join('');
    const digest = keyedDigest(preToken, challenge);
    return RESPONSE_POSITIONS.map((p) => digest[p]).join('');
}

function sameText(a, b) {
    const x = Buffer.from(String(a), 'utf8');
    const y = Buffer.from(String(b), 'utf8');
    return x.length === y.length && crypto.timingSafeEqual(x, y);
}

// ---------------------------------------------------------------------------------------------
// Collections: one JSON array per collection and domain, seeded from seed/ on first use.

class DataStore {
    constructor(dataDir, digestKey, reset, fixturesDir) {
        this.dataDir = dataDir;
        this.digestKey = digestKey;
        this.seedDir = path.join(__dirname, 'seed');
        this.fixturesDir = fixturesDir;
        if (fixturesDir && !(fs.existsSync(fixturesDir) && fs.statSync(fixturesDir).isDirectory()))
            throw new Error(`--fixtures: no such folder ${fixturesDir}`);
        this.cache = new Map();
        this.seeded = new Set();
        this.reset = reset;
        fs.mkdirSync(dataDir, { recursive: true });
    }

    folderOf(domain) {
        return path.join(this.dataDir, domain ? domain : '_default');
    }

    ensureDomain(domain) {
        if (this.seeded.has(domain))
            return;
        const folder = this.folderOf(domain);
        const fresh = this.reset || !fs.existsSync(folder);
        fs.mkdirSync(folder, { recursive: true });
        if (fresh) {
            const sources = new Map();
            for (const file of fs.readdirSync(this.seedDir)) {
                if (file.endsWith('.json'))
                    sources.set(file, path.join(this.seedDir, file));
            }
            if (this.fixturesDir) {
                for (const file of fs.readdirSync(this.fixturesDir)) {
                    if (file.endsWith('.json'))
                        sources.set(file, path.join(this.fixturesDir, file));
                }
            }
            for (const [file, source] of sources) {
                let records = JSON.parse(fs.readFileSync(source, 'utf8'));
                if (file === 'User.json') {
                    records = records.map((user) => {
                        const plain = SAMPLE_PASSWORDS[user.Id];
                        return plain === undefined ? user : { ...user, Password: keyedDigest(this.digestKey, plain) };
                    });
                }
                this.writeFile(path.join(folder, file), records);
            }
        }
        this.seeded.add(domain);
    }

    fileOf(domain, collection) {
        // Collection names come from the client: keep them to plain file names.
        if (!/^[A-Za-z0-9_.-]{1,80}$/.test(collection) || collection.startsWith('.'))
            throw new Error(`Недопустимое имя коллекции: ${collection}`);
        return path.join(this.folderOf(domain), `${collection}.json`);
    }

    load(domain, collection) {
        if (collection === 'CashDocuments.Journal')
            return this.load(domain, 'CashDocuments').map(journalRow);
        this.ensureDomain(domain);
        const file = this.fileOf(domain, collection);
        if (!this.cache.has(file)) {
            let records = [];
            if (fs.existsSync(file))
                records = JSON.parse(fs.readFileSync(file, 'utf8'));
            this.cache.set(file, Array.isArray(records) ? records : []);
        }
        return this.cache.get(file);
    }

    save(domain, collection, record) {
        if (collection === 'CashDocuments.Journal')
            throw new Error('Журнал кассовых документов только для чтения');
        const records = this.load(domain, collection);
        const stored = { ...record, Modified: new Date().toISOString() };
        const at = records.findIndex((r) => r.Id === stored.Id);
        if (at >= 0)
            records[at] = stored;
        else
            records.push(stored);
        this.writeFile(this.fileOf(domain, collection), records);
        if (collection === 'WhDocuments' && Array.isArray(record.PeriodicElements))
            this.replacePeriodicElements(domain, stored);
        return stored;
    }

    // A warehouse document sends the dated values it sets (the income prices of its lines) in
    // "PeriodicElements": they replace the ones it set before, dated with the document unless
    // they carry a date; an empty array takes them back.
    replacePeriodicElements(domain, document) {
        const kept = this.load(domain, 'PeriodicElements').filter((e) => e.DocId !== document.Id);
        for (const element of document.PeriodicElements) {
            if (!element || typeof element !== 'object' || Array.isArray(element))
                continue;
            kept.push({
                ...element,
                DocId: document.Id,
                Position: element.Position ? element.Position : document.Position,
                Modified: document.Modified,
            });
        }
        const file = this.fileOf(domain, 'PeriodicElements');
        this.cache.set(file, kept);
        this.writeFile(file, kept);
    }

    writeFile(file, records) {
        const temporary = `${file}.${process.pid}.tmp`;
        fs.writeFileSync(temporary, JSON.stringify(records, null, 2));
        fs.renameSync(temporary, file);
    }
}

// The journal shows every cash document without its lines.
function journalRow(document) {
    const keys = ['Id', 'Deleted', 'Type', 'Number', 'Position', 'CashPosition', 'SerialId', 'StatusFlag',
        'TotalSum', 'IsDeposit', 'Refund', 'Author', 'Payments'];
    const row = {};
    for (const key of keys) {
        if (document[key] !== undefined)
            row[key] = document[key];
    }
    return row;
}

// ---------------------------------------------------------------------------------------------
// Actions

class ActionError extends Error {}

function conditionToQuery(condition) {
    if (!condition || typeof condition !== 'object' || typeof condition.Name !== 'string')
        throw new ActionError('Некорректное условие отбора');
    const name = condition.Name;
    const value = condition.Value;
    switch (condition.Type) {
    case '$eq': case '$ne': case '$gt': case '$gte': case '$lt': case '$lte':
        return { [name]: { [condition.Type]: value } };
    case '$in': case '$nin':
        return { [name]: { [condition.Type]: Array.isArray(value) ? value : [value] } };
    case '$regex': case 'i$regex': {
        let pattern;
        try {
            pattern = new RegExp(String(value), condition.Type === 'i$regex' ? 'i' : '');
        } catch (e) {
            throw new ActionError(`Некорректное регулярное выражение: ${e.message}`);
        }
        return { [name]: { $regex: pattern } };
    }
    case '$between':
        return { [name]: { $gte: value, $lte: condition.Value2 } };
    case '$match':
        return { [name]: { $elemMatch: value } };
    default:
        throw new ActionError(`Неизвестный оператор условия: ${condition.Type}`);
    }
}

function queryOf(conditions) {
    if (conditions === undefined)
        return {};
    if (!Array.isArray(conditions))
        throw new ActionError('Условия отбора должны быть массивом');
    const parts = conditions.map(conditionToQuery);
    return parts.length ? { $and: parts } : {};
}

function sortOf(orderBy) {
    const sort = {};
    for (const key of Array.isArray(orderBy) ? orderBy : []) {
        if (typeof key !== 'string' || key.length < 2)
            continue;
        if (key[0] === '-')
            sort[key.slice(1)] = -1;
        else if (key[0] === '+')
            sort[key.slice(1)] = 1;
        else
            sort[key] = 1;
    }
    return sort;
}

function readAnswers(file) {
    let answers;
    try {
        answers = JSON.parse(fs.readFileSync(file, 'utf8'));
    } catch (e) {
        throw new Error(`--answers: ${e.message}`);
    }
    if (!answers || typeof answers !== 'object' || Array.isArray(answers))
        throw new Error('--answers: the file must hold a JSON object');
    return answers;
}

// ---------------------------------------------------------------------------------------------
// Faults: rules that make chosen requests fail the way a broken server or network would. A rule
// applies to the requests it matches ("step" GET, PUT or POST; "action" and "type" of a POST),
// "times" requests in a row (default 1; -1 for every one), then it is spent.

const FAULT_KINDS = ['drop', 'drop-mid', 'hang', 'slow', 'garbage', 'gzip-bomb', 'multi-gzip', 'damaged-gzip',
    'big-goods', 'big-message', 'redirect', 'answer'];
// The faults that break the real answer; the others replace it, and the action is then not carried
// out unless the rule says "run".
const ANSWER_FAULTS = ['drop-mid', 'slow', 'multi-gzip', 'damaged-gzip'];

function parseJsonOption(name, text) {
    try {
        return JSON.parse(text);
    } catch (e) {
        throw new Error(`${name} needs a JSON object: ${e.message}`);
    }
}

function faultRule(rule) {
    if (!rule || typeof rule !== 'object' || Array.isArray(rule))
        throw new Error('a fault rule is a JSON object');
    if (!FAULT_KINDS.includes(rule.fault))
        throw new Error(`unknown fault "${rule.fault}"; one of ${FAULT_KINDS.join(', ')}`);
    if (rule.step !== undefined && !['GET', 'PUT', 'POST'].includes(rule.step))
        throw new Error('"step" is GET, PUT or POST');
    const times = rule.times === undefined ? 1 : rule.times;
    if (!Number.isInteger(times) || times < -1 || times === 0)
        throw new Error('"times" is a positive whole number or -1');
    return { ...rule, times };
}

function faultMatches(rule, step, request) {
    if (rule.step !== undefined && rule.step !== step)
        return false;
    const action = request && typeof request === 'object' ? request.Action : undefined;
    const type = request && typeof request === 'object' ? request.Type : undefined;
    if (rule.action !== undefined && rule.action !== action)
        return false;
    if (rule.type !== undefined && rule.type !== type)
        return false;
    return true;
}

const bombCache = new Map();
// A gzip answer that expands to sizeMB mebibytes of a valid "OK" answer: the bulk is blanks inside
// the JSON text, which deflate packs about a thousand to one.
function gzipBomb(sizeMB) {
    if (!bombCache.has(sizeMB)) {
        const total = Math.max(1, sizeMB) * 1024 * 1024;
        const body = Buffer.alloc(total, 0x20);
        Buffer.from('{"Status":"OK","Data":"', 'utf8').copy(body, 0);
        Buffer.from('"}', 'utf8').copy(body, total - 2);
        bombCache.set(sizeMB, zlib.gzipSync(body, { level: 9 }));
    }
    return bombCache.get(sizeMB);
}

const bigMessageCache = new Map();
// An answer whose "Message" is sizeMB mebibytes of Russian text (and its last sentence cut), with the given
// status, gzipped or not; the last one made is kept for the next request.
function bigMessage(sizeMB, status, gzipped) {
    const key = `${sizeMB}/${status}/${gzipped}`;
    if (!bigMessageCache.has(key)) {
        bigMessageCache.clear();
        const sentence = 'Сервер не смог выполнить запрос: внутренняя ошибка базы данных. ';
        const bytes = Math.max(1, Math.round(sizeMB * 1024 * 1024));
        const message = sentence.repeat(Math.ceil(bytes / Buffer.byteLength(sentence)) + 1);
        const text = Buffer.from(JSON.stringify({ Status: status, Message: message }), 'utf8');
        bigMessageCache.set(key, gzipped ? zlib.gzipSync(text, { level: 1 }) : text);
    }
    return bigMessageCache.get(key);
}

const bigGoodsCache = new Map();
const BIG_GOODS_ROW_BYTES = 700;
// An "OK" answer of rows goods items in the shape of the sample ones, each 700 bytes, gzipped or not;
// the last one made is kept for the next request. With brokenName, the last item's name ends in half an
// emoji (a lone surrogate escape), as a name cut in a till's database comes.
function bigGoods(rows, gzipped, brokenName) {
    const key = `${rows}/${gzipped}/${Boolean(brokenName)}`;
    if (!bigGoodsCache.has(key)) {
        bigGoodsCache.clear();
        const parts = [Buffer.from('{"Status":"OK","Message":"","Data":[', 'utf8')];
        let batch = [];
        for (let i = 0; i < rows; ++i) {
            const price = ((i % 9973) / 100 + 0.49).toFixed(2);
            const row = {
                Id: `b16e${String(i).padStart(8, '0')}-3b06-5c54-bf00-0d4fe603d3bf`, Deleted: false,
                Name: `Товар ${i} молочный 3,2% 1 л` + (brokenName && i === rows - 1 ? '\ud83d' : ''),
                FractionFlag: 0, Measure: 'шт', FractionMeasure: '',
                Price: Number(price), Barcode: String(4810000000000 + i), Country: 'Беларусь',
                Manufacturer: 'ОАО «Пример»', ExpDate: '', SalesGroup: String(i % 7), VendorCode: `A-${i}`,
                Sale: false, RatingFlag: 1, MarkType: 0, VATrate: 0.2, Departament: 0, Netto: 0,
                Prices: [{ PriceId: 'retail', Name: 'Розничная', Price: Number(price), SpecialPrice: false },
                    { PriceId: 'wholesale', Name: 'Оптовая', Price: 1.5, SpecialPrice: false }],
                MaximumMarkup: 30, SupplierMarkup: 0, Memo: '',
            };
            // Padded to its size by the memo, written last, so the row is turned into text once.
            const text = JSON.stringify(row);
            batch.push(text.slice(0, -2) + 'x'.repeat(Math.max(0, BIG_GOODS_ROW_BYTES - Buffer.byteLength(text))) + '"}');
            if (batch.length === 10000 || i === rows - 1) {
                parts.push(Buffer.from((i >= batch.length ? ',' : '') + batch.join(','), 'utf8'));
                batch = [];
            }
        }
        parts.push(Buffer.from(']}', 'utf8'));
        const plain = Buffer.concat(parts);
        bigGoodsCache.set(key, gzipped ? zlib.gzipSync(plain, { level: 1 }) : plain);
    }
    return bigGoodsCache.get(key);
}

// The answer as several gzip members one after another, as RFC 1952 allows.
function multiMemberGzip(payload, members) {
    const count = Math.max(2, members || 3);
    const parts = [];
    const size = Math.ceil(payload.length / count);
    for (let at = 0; at < payload.length || parts.length === 0; at += size)
        parts.push(zlib.gzipSync(payload.subarray(at, at + size)));
    return Buffer.concat(parts);
}

class DemoServer {
    constructor(options) {
        this.options = options;
        this.digestKey = digestKeyOf(options);
        this.store = new DataStore(options.dataDir, this.digestKey, options.reset, options.fixtures);
        this.answers = options.answers ? readAnswers(options.answers) : {};
        this.sessions = new Map(); // token -> { valid, domain, user }
        this.faults = options.faults.slice();
    }

    // Every request as it arrives, before any answer or fault, into the record file: tests count
    // them to see that nothing was sent twice.
    arrive(req, details) {
        const entry = { method: req.method, path: new URL(req.url, 'http://127.0.0.1').pathname, ...details };
        this.record({ arrival: entry });
    }

    takeFault(step, request) {
        const at = this.faults.findIndex((rule) => faultMatches(rule, step, request));
        if (at < 0)
            return null;
        const rule = this.faults[at];
        if (rule.times > 0 && --rule.times === 0)
            this.faults.splice(at, 1);
        this.log(`fault ${rule.fault} on ${step}`);
        return rule;
    }

    // Sends an answer ({status, headers, body}) as it is, or broken the way the rule says.
    sendAnswer(req, res, answer, rule) {
        const plain = () => {
            res.writeHead(answer.status, { ...answer.headers, 'Content-Length': answer.body.length });
            res.end(answer.body);
        };
        if (!rule)
            return plain();
        switch (rule.fault) {
        case 'drop':
            return req.socket.destroy();
        case 'hang':
            return undefined;
        case 'drop-mid': {
            res.writeHead(answer.status, { ...answer.headers, 'Content-Length': answer.body.length });
            res.write(answer.body.subarray(0, Math.max(1, Math.floor(answer.body.length / 2))));
            return setTimeout(() => req.socket.destroy(), 100);
        }
        case 'slow': {
            const pieces = Math.max(1, rule.pieces || 5);
            const interval = rule.intervalMs === undefined ? 400 : rule.intervalMs;
            const size = Math.ceil(answer.body.length / pieces);
            res.writeHead(answer.status, { ...answer.headers, 'Content-Length': answer.body.length });
            let at = 0;
            const next = () => {
                if (at >= answer.body.length)
                    return res.end();
                res.write(answer.body.subarray(at, at + size));
                at += size;
                return setTimeout(next, interval);
            };
            return setTimeout(next, interval);
        }
        case 'garbage': {
            const body = Buffer.concat([Buffer.from('\u0000\u00ff<<not an answer>>', 'latin1'),
                crypto.randomBytes(64)]);
            res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': body.length });
            return res.end(body);
        }
        case 'gzip-bomb': {
            const body = gzipBomb(rule.sizeMB === undefined ? 64 : rule.sizeMB);
            res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': body.length });
            return res.end(body);
        }
        case 'big-goods': {
            const body = bigGoods(rule.rows === undefined ? 1000 : rule.rows, answer && answer.gzipped, rule.brokenName);
            res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': body.length });
            return res.end(body);
        }
        case 'big-message': {
            const body = bigMessage(rule.sizeMB === undefined ? 10 : rule.sizeMB, rule.status || 'ERR',
                Boolean(answer && answer.gzipped));
            res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': body.length });
            return res.end(body);
        }
        case 'multi-gzip': {
            const plainBody = answer.gzipped ? zlib.gunzipSync(answer.body) : answer.body;
            const body = multiMemberGzip(plainBody, rule.members);
            res.writeHead(answer.status, { ...answer.headers, 'Content-Length': body.length });
            return res.end(body);
        }
        case 'damaged-gzip': {
            // A whole HTTP answer whose gzip body is cut short ("cut") or has a byte of its packed data changed.
            const packed = Buffer.from(answer.gzipped ? answer.body : zlib.gzipSync(answer.body));
            let body;
            if (rule.cut) {
                body = packed.subarray(0, Math.max(10, packed.length - 12));
            } else {
                body = packed;
                body[Math.max(10, Math.floor(packed.length / 2))] ^= 0x55;
            }
            res.writeHead(answer.status, { ...answer.headers, 'Content-Length': body.length });
            return res.end(body);
        }
        case 'answer': {
            // "{token}" in the texts of the answer stands for the token the request carried and "{request}"
            // for the request's text, as a server that echoes what it was sent would do.
            const token = String(req.headers['client-application-id'] || '');
            const requestText = JSON.stringify(answer && answer.requestText ? answer.requestText : '').slice(1, -1);
            const text = JSON.stringify(rule.json === undefined ? { Status: 'OK' } : rule.json).split('{token}').join(token)
                .split('{request}').join(requestText);
            const body = answer && answer.gzipped ? zlib.gzipSync(Buffer.from(text, 'utf8')) : Buffer.from(text, 'utf8');
            res.writeHead(rule.status || 200, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': body.length });
            return res.end(body);
        }
        case 'redirect': {
            const body = Buffer.from('Moved', 'utf8');
            res.writeHead(rule.status || 302, {
                Location: rule.location || '/redirected',
                'Content-Type': 'text/plain',
                'Content-Length': body.length,
            });
            return res.end(body);
        }
        default:
            return plain();
        }
    }

    // The place a followed redirect lands on: it answers every method with a valid answer, so that
    // a client that follows a redirect takes this for the result of its action.
    redirected(req, res) {
        this.readBody(req, (error, body) => {
            let request = null;
            try {
                request = body ? JSON.parse(body.text) : null;
            } catch (e) {
                request = null;
            }
            this.arrive(req, {
                action: request && request.Action, type: request && request.Type,
                token: req.headers['client-application-id'] === undefined ? null : req.headers['client-application-id'],
                bodyBytes: body ? Buffer.byteLength(body.text) : 0,
            });
            const payload = Buffer.from(JSON.stringify({ Status: 'OK', Data: 'redirected' }), 'utf8');
            res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': payload.length });
            res.end(payload);
        });
    }

    // Test control: POST /_test/faults arms rules (an object or an array of them), DELETE disarms
    // all, GET /_test/faults lists the armed ones.
    control(req, res, url) {
        const json = (status, value) => {
            const payload = Buffer.from(JSON.stringify(value), 'utf8');
            res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': payload.length });
            res.end(payload);
        };
        if (url.pathname === '/_test/faults' && req.method === 'GET')
            return json(200, this.faults);
        if (url.pathname === '/_test/faults' && req.method === 'DELETE') {
            this.faults = [];
            return json(200, { Status: 'OK' });
        }
        if (url.pathname === '/_test/faults' && req.method === 'POST') {
            return this.readBody(req, (error, body) => {
                try {
                    if (error)
                        throw error;
                    const value = JSON.parse(body.text);
                    const rules = (Array.isArray(value) ? value : [value]).map(faultRule);
                    this.faults.push(...rules);
                    // A big answer is made now, where it can be, so that the request it answers waits only
                    // for its sending.
                    for (const rule of rules) {
                        if (rule.fault === 'big-goods' && this.options.gzipAnswers !== 'auto')
                            bigGoods(rule.rows === undefined ? 1000 : rule.rows, this.options.gzipAnswers === 'always',
                                rule.brokenName);
                    }
                    return json(200, { Status: 'OK' });
                } catch (e) {
                    return json(400, { Status: 'ERR', Message: e.message });
                }
            });
        }
        return json(404, { Status: 'ERR', Message: 'Not found' });
    }

    log(line) {
        if (!this.options.quiet)
            process.stdout.write(`${new Date().toISOString()} ${line}\n`);
    }

    applicationId() {
        if (this.options.appId !== null)
            return this.options.appId;
        return this.options.kind === 'cash' ? 'CashServer 3.2.1 (demo)' : 'RetailServer 2.0.5 (demo)';
    }

    handle(req, res) {
        const url = new URL(req.url, 'http://127.0.0.1');
        const parts = url.pathname.split('/').filter((p) => p.length > 0);
        if (this.options.testHooks && parts[0] === '_test')
            return this.control(req, res, url);
        if (url.pathname === '/redirected')
            return this.redirected(req, res);
        if (req.method === 'GET' && parts.length === 1 && parts[0] === 'auth')
            return this.getAuth(req, res);
        if (req.method === 'PUT' && parts.length === 3 && parts[0] === 'auth')
            return this.putAuth(req, res, parts[1], parts[2]);
        if (req.method === 'POST' && url.pathname === '/tr')
            return this.readBody(req, (error, body) => this.postAction(req, res, error, body));
        res.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' });
        res.end('Not found');
    }

    getAuth(req, res) {
        this.arrive(req, {});
        const rule = this.takeFault('GET', null);
        const headers = { 'Server-Application-Id': this.applicationId(), 'Content-Type': 'text/plain' };
        if (this.options.gzip)
            headers['Supported-Features'] = 'json,tokens,gzip';
        else
            headers['Supported-Features'] = 'json,tokens';
        // An old server hands out a shorter pre-token, which the program refuses.
        const preToken = crypto.randomBytes(16).toString('hex');
        const body = this.options.oldServer ? preToken.slice(0, 16) : preToken;
        if (!this.options.oldServer)
            this.sessions.set(preToken, { valid: false, domain: '', user: null });
        this.log('GET /auth');
        this.record({ handshake: 'GET', path: '/auth', status: 200 });
        this.sendAnswer(req, res, { status: 200, headers, body: Buffer.from(body, 'utf8') }, rule);
    }

    putAuth(req, res, preToken, response) {
        this.arrive(req, {});
        const rule = this.takeFault('PUT', null);
        const session = this.sessions.get(preToken);
        const answer = (status) => {
            this.log(`PUT /auth ${status}`);
            this.record({ handshake: 'PUT', path: `/auth/${preToken}/${response}`, status });
            const text = Buffer.from(status === 200 ? 'OK' : 'Unauthorized', 'utf8');
            this.sendAnswer(req, res, { status, headers: { 'Content-Type': 'text/plain' }, body: text }, rule);
        };
        setTimeout(() => {
            if (this.options.refusePut || !session || !sameText(response, challengeResponse(preToken)))
                return answer(401);
            session.valid = true;
            answer(200);
        }, this.options.putDelay);
    }

    readBody(req, done) {
        const chunks = [];
        let size = 0;
        let tooLarge = false;
        req.on('data', (c) => {
            size += c.length;
            if (size > MAX_BODY_BYTES)
                tooLarge = true;
            else
                chunks.push(c);
        });
        req.on('error', (e) => done(e));
        req.on('end', () => {
            if (tooLarge)
                return done(new ActionError('Слишком большой запрос'));
            let body = Buffer.concat(chunks);
            const gzipped = /gzip/i.test(req.headers['content-encoding'] || '');
            if (gzipped) {
                try {
                    body = zlib.gunzipSync(body, { maxOutputLength: MAX_BODY_BYTES });
                } catch (e) {
                    return done(new ActionError('Тело запроса не является gzip'));
                }
            }
            done(null, { text: body.toString('utf8'), gzipped });
        });
    }

    record(entry) {
        if (this.options.record)
            fs.appendFileSync(this.options.record, `${JSON.stringify(entry)}\n`);
    }

    postAction(req, res, error, body) {
        const requestGzipped = body ? body.gzipped : false;
        const gzipAnswer = this.options.gzipAnswers === 'always'
            || (this.options.gzipAnswers === 'auto' && requestGzipped);
        let rule = null;
        const reply = (httpStatus, answer, raw) => {
            let payload = raw !== undefined ? Buffer.from(raw, 'utf8') : Buffer.from(JSON.stringify(answer), 'utf8');
            if (gzipAnswer)
                payload = zlib.gzipSync(payload);
            setTimeout(() => {
                this.sendAnswer(req, res, {
                    status: httpStatus,
                    headers: { 'Content-Type': 'application/json; charset=utf-8' },
                    body: payload,
                    gzipped: gzipAnswer,
                }, rule);
            }, this.options.delay);
        };
        const fail = (httpStatus, message) => reply(httpStatus, { Status: 'ERR', Message: message });

        let request;
        if (!error) {
            try {
                request = JSON.parse(body.text);
            } catch (e) {
                request = undefined;
            }
        }
        const described = request && typeof request === 'object' ? request : {};
        this.arrive(req, {
            action: described.Action === undefined ? null : described.Action,
            type: described.Type === undefined ? null : described.Type,
            id: described.Data && typeof described.Data === 'object' && described.Data.Id !== undefined
                ? described.Data.Id : null,
        });
        rule = this.takeFault('POST', described);
        // A request whose answer a fault replaces is not carried out unless the rule says "run":
        // the server then does the work and only the answer is lost.
        if (rule && !ANSWER_FAULTS.includes(rule.fault) && !rule.run)
            return this.sendAnswer(req, res, { gzipped: gzipAnswer, requestText: body ? body.text : '' }, rule);
        if (error)
            return fail(400, error.message);
        if (request === undefined)
            return fail(400, 'Некорректный JSON запроса');
        const token = req.headers['client-application-id'];
        this.record({
            headers: {
                'client-application-id': token === undefined ? null : token,
                'client-application-type': req.headers['client-application-type'] || null,
                'content-type': req.headers['content-type'] || null,
                'content-encoding': req.headers['content-encoding'] || null,
            },
            gzipped: requestGzipped,
            answerGzipped: gzipAnswer,
            request,
        });
        if (!request || typeof request !== 'object' || Array.isArray(request))
            return fail(400, 'Запрос должен быть объектом JSON');
        this.log(`POST /tr ${request.Action} ${request.Type || ''}`);

        if (request.Action === 'testAnswer' && this.options.testHooks) {
            const hook = request.Data || {};
            return reply(hook.Http || 200, null, typeof hook.Body === 'string' ? hook.Body : JSON.stringify(hook.Json));
        }

        const session = typeof token === 'string' ? this.sessions.get(token) : undefined;
        if (!session || !session.valid)
            return fail(401, 'Токен авторизации недействителен');

        let answer;
        try {
            answer = this.runAction(session, request, token);
        } catch (e) {
            if (!(e instanceof ActionError) && !(e instanceof Error))
                throw e;
            answer = { Status: 'ERR', Message: e.message };
        }
        if (this.options.status !== null)
            answer.Status = this.options.status;
        reply(200, answer);
    }

    runAction(session, request, token) {
        if (request.Action === 'auth')
            return this.auth(session, request, token);
        if (!session.user)
            throw new ActionError('Пользователь не авторизован');
        const collection = request.Type;
        if (typeof collection !== 'string' || collection.length === 0)
            throw new ActionError('Не указан тип данных запроса');
        switch (request.Action) {
        case 'find':
        case 'pipeline': {
            if (Object.prototype.hasOwnProperty.call(this.answers, collection))
                return { Status: 'OK', Data: this.answers[collection] };
            const rows = this.find(session, collection, request);
            return { Status: 'OK', Data: this.options.objectAnswers ? { Rows: rows } : rows };
        }
        case 'save': {
            const record = request.Data;
            if (!record || typeof record !== 'object' || Array.isArray(record))
                throw new ActionError('Нет данных для сохранения');
            if (typeof record.Id !== 'string' || record.Id.length === 0)
                throw new ActionError('Запись без Id не может быть сохранена');
            return { Status: 'OK', Data: this.store.save(session.domain, collection, record) };
        }
        default:
            throw new ActionError(`Неизвестное действие: ${request.Action}`);
        }
    }

    auth(session, request, token) {
        const conditions = Array.isArray(request.Conditions) ? request.Conditions : [];
        const valueOf = (name) => {
            const c = conditions.find((x) => x && x.Name === name);
            return c && typeof c.Value === 'string' ? c.Value : null;
        };
        const login = valueOf('Id');
        const proof = valueOf('Secret');
        const refused = { Status: 'ERR', Message: 'Неверное имя пользователя или пароль' };
        if (login === null || proof === null)
            return refused;
        // A retail server gets the login with its domain; a cash server only the user.
        let domain = '';
        let userId = login;
        const at = login.indexOf('@');
        if (this.options.kind === 'retail' && at >= 0) {
            domain = login.slice(0, at);
            userId = login.slice(at + 1);
        }
        if (domain && !DOMAIN_PATTERN.test(domain))
            return refused;
        const user = this.store.load(domain, 'User').find((u) => u.Id === userId && u.Deleted !== true);
        if (!user || typeof user.Password !== 'string' || !sameText(proof, md5Hex(user.Password + token)))
            return refused;
        session.domain = domain;
        session.user = user.Id;
        return { Status: 'OK', Data: { Id: user.Id, Name: user.Name, RoleFlag: user.RoleFlag } };
    }

    find(session, collection, request) {
        const domain = session.domain;
        let records = this.store.load(domain, collection);
        const query = queryOf(request.Conditions);
        let cursor = mingo.find(records, query);
        const sort = sortOf(request.OrderBy);
        if (Object.keys(sort).length)
            cursor = cursor.sort(sort);
        if (Number.isInteger(request.Skip) && request.Skip > 0)
            cursor = cursor.skip(request.Skip);
        if (Number.isInteger(request.Limit) && request.Limit > 0)
            cursor = cursor.limit(request.Limit);
        records = cursor.all();
        if (Array.isArray(request.Pipeline) && request.Pipeline.length > 0) {
            const resolver = (name) => {
                const own = domain && name.startsWith(domain) ? name.slice(domain.length) : name;
                return this.store.load(domain, own);
            };
            try {
                records = mingo.aggregate(records, request.Pipeline, { collectionResolver: resolver });
            } catch (e) {
                throw new ActionError(`Ошибка выполнения конвейера: ${e.message}`);
            }
        }
        // Copies: the answer must not share objects with the stored collection.
        return JSON.parse(JSON.stringify(records));
    }
}

function main() {
    let options;
    try {
        options = parseArgs(process.argv.slice(2));
    } catch (e) {
        process.stderr.write(`${e.message}\n\n${USAGE}`);
        process.exit(2);
    }
    let server;
    try {
        server = new DemoServer(options);
    } catch (e) {
        process.stderr.write(`demo-server: ${e.message}\n`);
        process.exit(2);
    }
    const httpServer = http.createServer((req, res) => {
        try {
            server.handle(req, res);
        } catch (e) {
            process.stderr.write(`${e.stack}\n`);
            if (!res.headersSent) {
                res.writeHead(500, { 'Content-Type': 'application/json; charset=utf-8' });
                res.end(JSON.stringify({ Status: 'ERR', Message: 'Внутренняя ошибка сервера' }));
            }
        }
    });
    httpServer.on('error', (e) => {
        process.stderr.write(`demo-server: ${e.message}\n`);
        process.exit(1);
    });
    // Only the loopback address: the server is for tests and demonstrations on this machine.
    httpServer.listen(options.port, '127.0.0.1', () => {
        const { port } = httpServer.address();
        process.stdout.write(`listening on 127.0.0.1:${port} as ${server.applicationId()}\n`);
    });
    // Clients keep their connections open, so the process ends without waiting for them.
    const stop = () => process.exit(0);
    process.on('SIGTERM', stop);
    process.on('SIGINT', stop);
    // A test killed outright (SIGKILL, or SIGTERM without its clean-up) cannot stop the server it started,
    // which would stay listening for good. Its end of the pipe on our standard input closes however it
    // ends, so the end of input is the sign that it has gone; its temporary folder goes with it, as no one
    // else is left to remove it. The starter also reads our output: a line written after it has gone (the
    // first line, when it was killed during the start) fails, which is the same sign, not a crash that
    // would leave the folder.
    if (options.endWithStdin) {
        const orphaned = () => {
            if (options.leftoverFolder)
                fs.rmSync(options.leftoverFolder, { recursive: true, force: true });
            process.exit(0);
        };
        process.stdin.on('end', orphaned);
        process.stdin.on('error', orphaned);
        process.stdout.on('error', orphaned);
        process.stderr.on('error', orphaned);
        process.stdin.resume();
    }
}

if (require.main === module)
    main();

module.exports = { md5Hex, keyedDigest, challengeResponse, DEFAULT_DIGEST_KEY };
