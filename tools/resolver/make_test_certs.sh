#!/usr/bin/env bash
# Makes a throw-away certificate authority and a server certificate it signed, for
# the local resolver's https mode: DIR/ca.pem (and ca.der, as the Windows side takes
# it), DIR/server.pem and DIR/server.key for 127.0.0.1 and localhost, and two the same
# CA signed that a client must refuse: DIR/wrongname.pem for another name and
# DIR/expired.pem for localhost, valid in January 2020 only (both with server.key).
#   make_test_certs.sh DIR
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
days=30
openssl req -x509 -newkey rsa:2048 -sha256 -nodes -days "$days" \
  -keyout ca.key -out ca.pem -subj "/CN=Quorvex Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -sha256 -nodes -keyout server.key -out server.csr \
  -subj "/CN=127.0.0.1" 2>/dev/null
cat > server.ext <<'EXT'
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=IP:127.0.0.1,DNS:localhost
EXT
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -sha256 \
  -days "$days" -extfile server.ext -out server.pem 2>/dev/null
openssl x509 -in ca.pem -outform der -out ca.der

# The same key: what differs is only what the client must check.
openssl req -new -key server.key -out other.csr -subj "/CN=resolver.invalid" 2>/dev/null
printf 'basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=DNS:resolver.invalid\n' > other.ext
openssl x509 -req -in other.csr -CA ca.pem -CAkey ca.key -CAcreateserial -sha256 -days "$days" \
  -extfile other.ext -out wrongname.pem 2>/dev/null
# A past validity needs `openssl ca`, which takes the dates as given.
mkdir -p ca-db
: > ca-db/index.txt
echo 1000 > ca-db/serial
cat > ca.cnf <<'CNF'
[ca]
default_ca = test
[test]
database = ca-db/index.txt
new_certs_dir = ca-db
serial = ca-db/serial
default_md = sha256
policy = any
x509_extensions = server
[any]
commonName = supplied
[server]
basicConstraints = CA:FALSE
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost
CNF
openssl req -new -key server.key -out expired.csr -subj "/CN=localhost" 2>/dev/null
openssl ca -config ca.cnf -batch -notext -cert ca.pem -keyfile ca.key -in expired.csr \
  -out expired.pem -startdate 20200101000000Z -enddate 20200201000000Z 2>/dev/null
rm -rf server.csr server.ext other.csr other.ext expired.csr ca.srl ca.cnf ca-db
