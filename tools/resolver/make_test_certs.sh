#!/usr/bin/env bash
# Makes a throw-away certificate authority and a server certificate it signed, for
# the local resolver's https mode: DIR/ca.pem (and ca.der, as the Windows side takes
# it), DIR/server.pem and DIR/server.key for 127.0.0.1 and localhost.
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
rm -f server.csr server.ext ca.srl
